// The browser pages' speed: node scripts/web-bench.mjs SOURCE_DIR BUILD_DIR NODE_MODULES_DIR
// The whole demonstration at ?speed=max in the page (the page's own time: its first run after
// loading, then runs again in the same page) against the native headless program with the same
// keys as a whole process, on the same machine and in turns (a round times each once, and the
// ratio is taken round by round), and the workshop's redraw of a 200-character text.
// The figures go to the console and, under "== web ==", to BUILD_DIR/bench/results.txt.
import { createRequire } from 'node:module';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

const [source, build, modules] = process.argv.slice(2);
const { chromium } = createRequire(join(resolve(modules), 'x.js'))('playwright-core');
const sorted = (values) => [...values].sort((a, b) => a - b);
const median = (values) => sorted(values)[Math.floor(values.length / 2)];
// "median (lowest-highest)"
const spread = (values, digits = 1) =>
  `${median(values).toFixed(digits)} (${sorted(values)[0].toFixed(digits)}-${sorted(values).at(-1).toFixed(digits)})`;
const keys = ' '.repeat(12);

// The native program, headless, as a whole process (start-up included).
function nativeRun() {
  const started = process.hrtime.bigint();
  const run = spawnSync(join(build, 'bin', 'vecfont-demo'), ['--display', 'headless', '--keys', keys]);
  if (run.status !== 0) throw new Error('the native demonstration ended with ' + run.status);
  return Number(process.hrtime.bigint() - started) / 1e6;
}
for (let i = 0; i < 5; ++i) nativeRun();  // the program and its fonts in the page cache

const server = spawn(process.execPath, [join(source, 'scripts', 'web-serve.mjs'), join(build, 'web'), '0']);
const address = await new Promise((resolve) => server.stdout.once('data', (d) => resolve(String(d).trim())));
const browser = await chromium.launch({
  executablePath: process.env.VECFONT_CHROMIUM || '/usr/bin/chromium',
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});
try {
  const firsts = [];
  const native = [];
  const again = [];
  const ratios = [];
  for (let load = 0; load < 3; ++load) {
    const page = await browser.newPage();
    await page.goto(address + 'index.html?speed=max&keys=' + encodeURIComponent(keys));
    for (let run = 0; run < 8; ++run) {
      await page.waitForFunction(() => window.vecfont.exitCode !== null);
      const { exitCode, elapsedMs } = await page.evaluate(() => window.vecfont);
      if (exitCode !== 0) throw new Error('the page ended with ' + exitCode);
      if (run === 0) {
        firsts.push(elapsedMs);
      } else {
        const n = nativeRun();
        native.push(n);
        again.push(elapsedMs);
        ratios.push(elapsedMs / n);
      }
      if (run < 7) await page.click('#again');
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
  // The typeset text at a cap height of 48 px, as `vecfont text --height 48px` sets it.
  const views = [['OUTTEXT at size 32', 'outtext', [0, 40, 32, 15, 0]],
                 ['CIRCTEXT at size 32', 'circtext', [320, 240, 32, 15]],
                 ['typeset at 48px', 'typeset', []]];
  for (const [name, routine, numbers] of views) {
    await page.selectOption('#routine', routine);
    if (routine === 'typeset') await page.fill('#height', '48px');
    for (let i = 0; i < numbers.length; ++i) await page.fill('#n' + i, String(numbers[i]));
    redraws[name] = [];
    for (let i = 0; i < 25; ++i) {
      await page.fill('#text', base + String.fromCharCode(65 + (i % 26)));
      await page.waitForFunction(() => window.workshop.idle());
      redraws[name].push(await page.evaluate(() => window.workshop.renderMs));
    }
  }

  const lines = [
    `module: vecfont-wasm.wasm ${statSync(join(build, 'web', 'vecfont-wasm.wasm')).size} bytes`,
    `native headless demonstration (whole process), ms: ${spread(native)}`,
    `page ?speed=max, run again in the same page, ms: ${spread(again)}`,
    `  page / native, round by round: ${spread(ratios, 2)}`,
    `page ?speed=max, first run after loading, ms: ${spread(firsts)} (${(median(firsts) / median(native)).toFixed(2)}x native)`,
  ];
  for (const [name, times] of Object.entries(redraws))
    lines.push(`workshop redraw of 200 characters, ${name} (asked to answered), ms: ${spread(times)}`);
  console.log('== web ==');
  lines.forEach((line) => console.log(line));
  // After the other benchmarks' figures (make bench runs this last), replacing those of an
  // earlier run of this script.
  mkdirSync(join(build, 'bench'), { recursive: true });
  const results = join(build, 'bench', 'results.txt');
  const heading = '\n== web (Chromium headless, not pinned: the browser runs on several threads) ==\n';
  const before = existsSync(results) ? readFileSync(results, 'utf8') : '';
  const kept = before.includes(heading) ? before.slice(0, before.indexOf(heading)) : before;
  writeFileSync(results, kept + heading + lines.join('\n') + '\n');
} finally {
  await browser.close();
  server.kill();
}
