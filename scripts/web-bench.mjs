// The browser pages' speed: node scripts/web-bench.mjs SOURCE_DIR BUILD_DIR NODE_MODULES_DIR
// The whole demonstration at ?speed=max in the page (the page's own time: its first run, then
// the median of runs again in the same page) against the native headless program on the same
// machine, and the workshop's redraw of a 200-character text at size 32.
import { createRequire } from 'node:module';
import { spawn, spawnSync } from 'node:child_process';
import { join, resolve } from 'node:path';

const [source, build, modules] = process.argv.slice(2);
const { chromium } = createRequire(join(resolve(modules), 'x.js'))('playwright-core');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const keys = ' '.repeat(12);

// The native program, headless, as a whole process (start-up included).
const native = [];
for (let i = 0; i < 15; ++i) {
  const started = process.hrtime.bigint();
  const run = spawnSync(join(build, 'bin', 'vecfont-demo'), ['--display', 'headless', '--keys', keys]);
  native.push(Number(process.hrtime.bigint() - started) / 1e6);
  if (run.status !== 0) throw new Error('the native demonstration ended with ' + run.status);
}

const server = spawn(process.execPath, [join(source, 'scripts', 'web-serve.mjs'), join(build, 'web'), '0']);
const address = await new Promise((resolve) => server.stdout.once('data', (d) => resolve(String(d).trim())));
const browser = await chromium.launch({
  executablePath: process.env.VECFONT_CHROMIUM || '/usr/bin/chromium',
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});
try {
  const firsts = [];
  const again = [];
  for (let load = 0; load < 3; ++load) {
    const page = await browser.newPage();
    await page.goto(address + 'index.html?speed=max&keys=' + encodeURIComponent(keys));
    for (let run = 0; run < 6; ++run) {
      await page.waitForFunction(() => window.vecfont.exitCode !== null);
      const { exitCode, elapsedMs } = await page.evaluate(() => window.vecfont);
      if (exitCode !== 0) throw new Error('the page ended with ' + exitCode);
      (run ? again : firsts).push(elapsedMs);
      if (run < 5) await page.click('#again');
    }
    await page.close();
  }

  const page = await browser.newPage({ viewport: { width: 1400, height: 1400 } });
  await page.goto(address + 'workshop.html');
  await page.waitForFunction(() => window.workshop.ready);
  // A straight line runs off the screen after a dozen characters; around a circle all 200
  // are drawn on it.
  const base = 'The quick brown fox jumps over the lazy dog. '.repeat(5).slice(0, 199);
  const redraws = {};
  for (const [routine, numbers] of [['outtext', [0, 40, 32, 15, 0]], ['circtext', [320, 240, 32, 15]]]) {
    await page.selectOption('#routine', routine);
    for (let i = 0; i < numbers.length; ++i) await page.fill('#n' + i, String(numbers[i]));
    redraws[routine] = [];
    for (let i = 0; i < 25; ++i) {
      await page.fill('#text', base + String.fromCharCode(65 + (i % 26)));
      // The redraw is answered by the page's worker: its time from the keystroke to the picture.
      await page.waitForFunction(() => window.workshop.idle());
      redraws[routine].push(await page.evaluate(() => window.workshop.renderMs));
    }
  }

  const n = median(native);
  const f = median(firsts);
  const a = median(again);
  console.log('== web ==');
  console.log(`native headless demonstration (whole process), median of ${native.length}: ${n.toFixed(1)} ms`);
  console.log(`page ?speed=max, first run after loading, median of ${firsts.length}: ${f.toFixed(1)} ms (${(f / n).toFixed(2)}x native)`);
  console.log(`page ?speed=max, run again, median of ${again.length}: ${a.toFixed(1)} ms (${(a / n).toFixed(2)}x native)`);
  for (const [routine, times] of Object.entries(redraws))
    console.log(`workshop redraw, ${routine.toUpperCase()} of 200 characters at size 32: median ` +
                `${median(times).toFixed(1)} ms, slowest ${Math.max(...times).toFixed(1)} ms of ${times.length}`);
} finally {
  await browser.close();
  server.kill();
}
