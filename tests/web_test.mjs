// The browser pages in a real Chromium, driven by Playwright: the demonstration page against
// the golden pictures and the native program, the workshop against `vecfont render`.
//   node tests/web_test.mjs SOURCE_DIR BUILD_DIR WEB_DIR NODE_MODULES_DIR
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';
import { decodeDataUrl, decodePng, difference } from './web_png.mjs';

const [source, build, web, modules] = process.argv.slice(2);
const { chromium } = createRequire(join(resolve(modules), 'x.js'))('playwright-core');
const vecfont = resolve(build, 'bin', 'vecfont');
const nativeDemo = join(build, 'bin', 'vecfont-demo');

let server, address, browser;
const scratch = mkdtempSync(join(tmpdir(), 'vecfont-web-'));

before(async () => {
  server = spawn(process.execPath, [join(source, 'scripts', 'web-serve.mjs'), web, '0']);
  address = await new Promise((resolve, reject) => {
    server.stdout.once('data', (data) => resolve(String(data).trim()));
    server.once('exit', () => reject(new Error('the page server did not start')));
  });
  browser = await chromium.launch({
    executablePath: process.env.VECFONT_CHROMIUM || '/usr/bin/chromium',
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  await browser?.close();
  server?.kill();
  rmSync(scratch, { recursive: true, force: true });
});

async function openPage(path, viewport = { width: 1400, height: 1400 }) {
  const page = await browser.newPage({ viewport });
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  page.problems = problems;
  await page.goto(address + path);
  return page;
}

// Runs the demonstration page to its end and answers window.vecfont.
async function runDemo(query, drive) {
  const page = await openPage('index.html?' + query);
  if (drive) await drive(page);
  await page.waitForFunction(() => window.vecfont.exitCode !== null || window.vecfont.problem,
                             null, { timeout: 60000 });
  const result = await page.evaluate(() => window.vecfont);
  result.status = await page.textContent('#status');
  result.problems = page.problems;
  await page.close();
  return result;
}

function assertSame(actualUrl, expectedPng, what) {
  const problem = difference(decodeDataUrl(actualUrl), decodePng(readFileSync(expectedPng)));
  assert.equal(problem, null, `${what}: ${problem}`);
}

// The native program's snapshots for the same run, as files 01.png ...
function nativeSnapshots(args) {
  const dir = mkdtempSync(join(scratch, 'native-'));
  try {
    execFileSync(nativeDemo, ['--display', 'headless', '--snapshots', dir, ...args], { stdio: 'pipe' });
  } catch (error) {
    if (error.status === undefined) throw error;  // exit codes other than 0 are compared below
  }
  return readdirSync(dir).filter((f) => /^\d\d\.png$/.test(f)).sort().map((f) => join(dir, f));
}

describe('the demonstration page', () => {
  test('spaces for keys at full speed: exit code 0 and the golden pictures', async () => {
    const result = await runDemo('speed=max&keys=' + encodeURIComponent(' '.repeat(12)));
    assert.deepEqual(result.problems, []);
    assert.equal(result.exitCode, 0, result.status);
    assert.equal(result.snapshots.length, 12);
    result.snapshots.forEach((snapshot, i) => {
      const name = String(i + 1).padStart(2, '0') + '.png';
      assertSame(snapshot, join(source, 'tests', 'golden', name), 'key wait ' + (i + 1));
    });
  });

  // keys of ?keys=, exit code, key waits seen
  const scripted = [
    ['\\e', 0, 1],          // Escape at the first prompt
    ['    \\e', 0, 5],      // Escape at a later prompt
    ['\\x1b', 0, 1],        // the same key as a hex escape
    ['   ', 3, 4],          // the keys run out at the fourth wait
  ];
  for (const [keys, code, waits] of scripted) {
    test(`?keys=${keys}: exit code ${code} after ${waits} key waits`, async () => {
      const result = await runDemo('speed=max&keys=' + encodeURIComponent(keys));
      assert.equal(result.exitCode, code, result.status);
      assert.equal(result.snapshots.length, waits);
    });
  }

  // ?keys= refused before the run, and what the page says of it
  const refused = [
    ['\\q', /backslash/],
    ['a€', /code page 437 has no '€' \(U\+20AC\)/],
  ];
  for (const [keys, problem] of refused) {
    test(`?keys=${keys} is refused before the run`, async () => {
      const result = await runDemo('keys=' + encodeURIComponent(keys));
      assert.equal(result.exitCode, null);
      assert.match(result.problem, problem);
      assert.match(result.status, problem);
    });
  }

  // Each list of modes against the native program with the same keys, pixel for pixel: with
  // none the adapter probe fails and the program says so on the text screen.
  for (const modes of ['none', '13', '12']) {
    test(`?modes=${modes} shows what the native program shows`, async () => {
      const keys = '   \\e';
      const result = await runDemo(`speed=max&modes=${modes}&keys=` + encodeURIComponent(keys));
      const expected = nativeSnapshots(['--modes', modes, '--keys', keys]);
      assert.equal(result.snapshots.length, expected.length);
      result.snapshots.forEach((snapshot, i) => assertSame(snapshot, expected[i], 'key wait ' + (i + 1)));
      if (modes === 'none') {
        const text = readFileSync(expected[0].replace(/png$/, 'txt'), 'utf8');
        assert.match(text, /\S/);
      }
    });
  }

  // The two runs at the window's pace wait on the clock, seconds each, not on the machine:
  // side by side, each in its own page.
  describe('at the window\'s pace', { concurrency: 2 }, () => {
    test('paced like the window: the same pictures', async () => {
      const result = await runDemo('keys=' + encodeURIComponent(' '.repeat(12)));
      assert.equal(result.exitCode, 0, result.status);
      assert.equal(result.snapshots.length, 12);
      result.snapshots.forEach((snapshot, i) => {
        const name = String(i + 1).padStart(2, '0') + '.png';
        assertSame(snapshot, join(source, 'tests', 'golden', name), 'key wait ' + (i + 1));
      });
    });

    test('the status says the program draws once a key is taken, also through the closing animation', async () => {
      const page = await openPage('index.html');
      const status = () => page.evaluate(() => [window.vecfont.snapshots.length, document.getElementById('status').textContent]);
      for (let wait = 1; wait <= 11; ++wait) {
        await page.waitForFunction((n) => window.vecfont.snapshots.length === n, wait);
        assert.match((await status())[1], new RegExp('^Key wait ' + wait + ': '));
        await page.keyboard.press('Space');
      }
      // The closing animation runs for seconds at the window's pace, and its first statement
      // follows the key at once.
      const [waits, shown] = await status();
      assert.equal(waits, 11);
      assert.equal(shown, 'Drawing.');
      await page.waitForFunction(() => window.vecfont.snapshots.length === 12, null, { timeout: 60000 });
      assert.match((await status())[1], /^Key wait 12: /);
      await page.keyboard.press('Space');
      await page.waitForFunction(() => window.vecfont.exitCode === 0);
      assert.match((await status())[1], /^The program has ended/);
      await page.close();
    });
  });

  test('at full speed no more pictures reach the screen than the display shows frames', async () => {
    const page = await browser.newPage({ viewport: { width: 1400, height: 1400 } });
    await page.addInitScript(() => {
      window.counted = { frames: 0, puts: 0 };
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        if (this.canvas.id === 'screen') ++window.counted.puts;
        return put.apply(this, args);
      };
      const tick = () => { ++window.counted.frames; requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
    });
    await page.goto(address + 'index.html?speed=max&keys=' + encodeURIComponent(' '.repeat(12)));
    await page.waitForFunction(() => window.vecfont.exitCode !== null);
    // The last picture's frame: the next frame after the end, whenever a loaded machine gives it.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const { frames, puts } = await page.evaluate(() => window.counted);
    assert.ok(puts >= 1, 'the screen was never shown');
    assert.ok(puts <= frames, `${puts} pictures in ${frames} frames`);
    await page.close();
  });

  test('the page\'s keys become the bytes the window gives', async () => {
    const page = await openPage('index.html?keys=' + encodeURIComponent('\\e'));
    await page.waitForFunction(() => window.vecfont.exitCode !== null);
    // key, modifiers, byte (null: not a key for the program)
    const cases = [
      ['a', {}, 97], ['Z', {}, 90], [' ', {}, 32], ['ä', {}, 132], ['ö', {}, 148], ['ü', {}, 129],
      ['ß', {}, 225], ['Ä', {}, 142], ['é', {}, 130], ['€', {}, 63], ['☺', {}, 1],
      ['Escape', {}, 27], ['Enter', {}, 13], ['Backspace', {}, 8], ['Tab', {}, 9], ['Delete', {}, 0],
      ['ArrowLeft', {}, 0], ['F1', {}, 0], ['Home', {}, 0], ['PageDown', {}, 0],
      ['a', { ctrlKey: true }, 1], ['Z', { ctrlKey: true }, 26], ['@', { ctrlKey: true, altKey: true }, 64],
      ['x', { altKey: true }, null], ['ArrowUp', { altKey: true }, null],
      ['Shift', {}, null], ['Control', {}, null], ['CapsLock', {}, null], ['Dead', {}, null],
    ];
    const got = await page.evaluate((cases) => cases.map(([key, mods]) =>
      window.vecfontKeys.keyByte(Object.assign({ key: key, ctrlKey: false, altKey: false }, mods))), cases);
    cases.forEach(([key, mods, byte], i) => assert.equal(got[i], byte, `${key} ${JSON.stringify(mods)}`));
    // key script, bytes (null: refused)
    const scripts = [
      ['ab', [97, 98]], ['\\e\\r\\n\\t\\\\', [27, 13, 10, 9, 92]], ['\\x41\\xff', [65, 255]],
      ['ä', [132]], ['\\x4', null], ['\\q', null], ['\\', null], ['€', null],
    ];
    const parsed = await page.evaluate((scripts) => scripts.map(([text]) => window.vecfontKeys.parseKeys(text)), scripts);
    scripts.forEach(([text, bytes], i) => assert.deepEqual(parsed[i], bytes, text));
    await page.close();
  });

  test('the screenshot button and running again', async () => {
    const page = await openPage('index.html?speed=max');
    await page.waitForFunction(() => window.vecfont.snapshots.length === 1);
    const download = page.waitForEvent('download');
    await page.click('#shot');
    const file = await (await download).path();
    assert.equal(difference(decodePng(readFileSync(file)), decodePng(readFileSync(join(source, 'tests', 'golden', '01.png')))), null);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.vecfont.exitCode === 0);
    await page.click('#again');
    await page.waitForFunction(() => window.vecfont.exitCode === null && window.vecfont.snapshots.length === 1);
    for (let i = 0; i < 12; ++i) await page.keyboard.press('Space');
    await page.waitForFunction(() => window.vecfont.exitCode !== null);
    const result = await page.evaluate(() => window.vecfont);
    assert.equal(result.exitCode, 0);
    assert.equal(result.snapshots.length, 12);
    assertSame(result.snapshots[11], join(source, 'tests', 'golden', '12.png'), 'key wait 12 of the second run');
    await page.close();
  });

  test('keys typed on the page: typed ahead, Escape ends with 0', async () => {
    const result = await runDemo('speed=max', async (page) => {
      await page.waitForFunction(() => window.vecfont.snapshots.length >= 1);
      // Three keys at once: two pages are answered from the queue, Escape ends the third.
      await page.keyboard.press('ArrowLeft');
      await page.keyboard.press('x');
      await page.keyboard.press('Escape');
    });
    assert.equal(result.exitCode, 0, result.status);
    assert.equal(result.snapshots.length, 3);
    assert.match(result.status, /ended/);
  });
});

// ---- the workshop ----

async function openWorkshop(viewport) {
  const page = await openPage('workshop.html', viewport);
  // A font switch over edits not saved asks first: the user agrees unless a test says
  // otherwise (page.answer); the questions asked are kept in page.dialogs.
  page.dialogs = [];
  page.answer = true;
  page.on('dialog', (dialog) => {
    page.dialogs.push(dialog.type() + ': ' + dialog.message());
    return page.answer ? dialog.accept() : dialog.dismiss();
  });
  await page.waitForFunction(() => window.workshop.ready || window.workshop.problem);
  assert.equal(await page.evaluate(() => window.workshop.problem), null);
  await settled(page);
  return page;
}

// Waits until the workshop's worker has answered everything asked of it and nothing is due.
async function settled(page) {
  await page.waitForFunction(() => window.workshop.idle(), null, { timeout: 30000 });
}

function picture(page, id) {
  return page.evaluate((id) => document.getElementById(id).toDataURL('image/png'), id);
}

async function setText(page, { font, routine, text, numbers, mode = '12', seed = '' }) {
  await page.selectOption('#font', 'shipped:' + font);
  await page.selectOption('#routine', routine);
  await page.selectOption('#mode', mode);
  await page.fill('#seed', seed);
  for (let i = 0; i < numbers.length; ++i) await page.fill('#n' + i, String(numbers[i]));
  await page.fill('#text', text);
  await settled(page);
  return picture(page, 'text-picture');
}

// Puts a long text into a field as a paste would: the value at once, then one input event.
async function paste(page, selector, value) {
  await page.evaluate(([selector, value]) => {
    const field = document.querySelector(selector);
    field.value = value;
    field.dispatchEvent(new Event('input', { bubbles: true }));
  }, [selector, value]);
  await settled(page);
}

function render(font, routine, text, numbers, mode, seed) {
  const png = join(scratch, `render-${font}-${routine}.png`);
  const args = ['render', '--font', join(source, 'fonts', font), '--mode', mode, '--png', png];
  if (seed) args.push('--seed', seed);
  const run = spawnSync(vecfont, [...args, routine, '--', text, ...numbers.map(String)], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  // The tool's warnings about the text, as the page shows them after the pen.
  const warnings = run.stderr.split('\n').filter((line) => line.startsWith('vecfont render: warning: '))
    .map((line) => line.slice('vecfont render: '.length));
  return { png, out: run.stdout, shown: [run.stdout.trim(), ...warnings].join('\n') };
}

describe('the font workshop', () => {
  let page;
  before(async () => { page = await openWorkshop(); });
  after(async () => { await page.close(); });

  // A text in each shipped font, and with each routine, against the tool.
  const shippedFonts = readdirSync(join(source, 'fonts')).filter((f) => f.endsWith('.VEC')).sort();
  const calls = [
    ...shippedFonts.map((font) => ({ font, routine: 'outtext', text: 'Größe 1234 ÄÖÜ', numbers: [20, 200, 12, 14, 0] })),
    // Texts with characters code page 437 lacks: drawn as '?' and named, as the tool does.
    { font: 'ASCII.VEC', routine: 'outtext', text: 'Größe €', numbers: [20, 200, 12, 14, 0] },
    { font: 'ASCII.VEC', routine: 'outtext', text: 'naïve ř 😀 ½ ☺', numbers: [20, 100, 8, 15, 0] },
    { font: 'OUTLINE.VEC', routine: 'circtext', text: 'Ελλάδα – “quoted”', numbers: [320, 240, 8, 11] },
    { font: 'OUTLINE.VEC', routine: 'circtext', text: 'around a circle', numbers: [320, 240, 8, 11] },
    { font: 'SMALL.VEC', routine: 'sintext', text: 'along a sine wave', numbers: [10, 100, 4, 10, 0, 0], mode: '13' },
    { font: 'ASCII.VEC', routine: 'xouttext', text: 'random colours', numbers: [20, 300, 16, 15, 10, 4], seed: '7' },
    { font: 'OUTLINE.VEC', routine: 'xouttext', text: 'shadowed', numbers: [20, 100, 20, 12, 0, 2] },
  ];
  for (const call of calls) {
    test(`${call.routine} in ${call.font} equals vecfont render`, async () => {
      const picture = await setText(page, call);
      const expected = render(call.font, call.routine, call.text, call.numbers, call.mode || '12', call.seed);
      assertSame(picture, expected.png, 'the text picture');
      assert.equal((await page.textContent('#text-out')).trim(), expected.shown);
    });
  }

  // Fonts opened from the disk: one with faulty glyphs, and one with a line too many, which
  // LOADFONT stops at with error 9.
  const tooLong = join(scratch, 'LONG.VEC');
  writeFileSync(tooLong, Array.from({ length: 258 }, () => 'U4 R4 D4 L4 BR6').join('\r\n') + '\r\n');
  for (const font of [join(source, 'tests', 'fixtures', 'check', 'mixed.VEC'), tooLong]) {
    test(`${basename(font)} opened from the disk sets the text as the tool does`, async () => {
      await page.setInputFiles('#open', font);
      await page.waitForFunction((name) => document.getElementById('font-name').textContent === name, basename(font));
      await page.selectOption('#routine', 'outtext');
      for (const [i, v] of [[0, 30], [1, 60], [2, 12], [3, 10], [4, 0]]) await page.fill('#n' + i, String(v));
      await page.fill('#text', 'ABC abc 123');
      await settled(page);
      const png = join(scratch, 'opened.png');
      const out = spawnSync(vecfont, ['render', '--font', font, '--png', png, 'outtext', 'ABC abc 123', '30', '60', '12', '10', '0'], { encoding: 'utf8' });
      assertSame(await page.evaluate(() => document.getElementById('text-picture').toDataURL('image/png')), png, 'the text picture');
      const shown = await page.textContent('#text-out');
      assert.ok(shown.startsWith(out.stdout.trim()), shown);
      // The page names an opened file by its own name, the tool by the path it was given. The
      // tool's warnings about the text (codes the font leaves empty) are its own.
      const report = out.stderr.split('\n').filter((line) => !line.startsWith('vecfont render: warning:')).join('\n');
      assert.ok(shown.includes(report.split(font).join(basename(font)).trim()), shown);
    });
  }

  test('a source opened from the disk is compiled and sets the text as its .VEC does', async () => {
    await page.setInputFiles('#open', join(source, 'fonts', 'small.glyphs'));
    await page.waitForFunction(() => !document.getElementById('source-area').hidden);
    assert.match(await page.inputValue('#source-text'), /^font /m);
    await page.selectOption('#mode', '13');
    await page.selectOption('#routine', 'outtext');
    for (const [i, v] of [[0, 4], [1, 20], [2, 4], [3, 15], [4, 0]]) await page.fill('#n' + i, String(v));
    await page.fill('#text', 'small text, 80 a line');
    await settled(page);
    const expected = render('SMALL.VEC', 'outtext', 'small text, 80 a line', [4, 20, 4, 15, 0], '13');
    assertSame(await page.evaluate(() => document.getElementById('text-picture').toDataURL('image/png')), expected.png, 'the text picture');
    await page.selectOption('#mode', '12');
    await settled(page);
  });

  test('a run-time error of the call is shown as the tool words it', async () => {
    await setText(page, { font: 'ASCII.VEC', routine: 'xouttext', text: 'x', numbers: [10, 10, 8, 15, 0, 300] });
    assert.match(await page.textContent('#text-out'), /^error 5: Illegal function call/m);
  });

  // macro, what the page says beyond what `vecfont draw` prints first
  const macros = [
    ['S8 U8 R4 D8 BR3', /^pen 114 100$/m],
    ['U8 Q3', /^error 5: Illegal function call \(macro 1 "U8 Q3", byte 4\)\n {2}in DRAW\n {2}U8 Q3\n {5}\^$/m],
    ['M+1', /^error 5: Illegal function call/m],
    ['S255 R32767', /^error 6: Overflow/m],
  ];
  for (const [macro, expected] of macros) {
    test(`the macro line ${macro}`, async () => {
      await page.fill('#macro-at', '100,100');
      await page.fill('#macro-text', macro);
      await settled(page);
      const shown = await page.textContent('#macro-out');
      assert.match(shown, expected);
      const tool = spawnSync(vecfont, ['draw', '--at', '100,100', '--', macro], { encoding: 'utf8' });
      assert.ok(shown.startsWith((tool.stdout + tool.stderr).trim()), shown + '\n---\n' + tool.stdout + tool.stderr);
    });
  }

  test('the macro line draws what vecfont draw draws', async () => {
    await page.fill('#macro-at', '100,100');
    await page.fill('#macro-text', 'S8 C12 U8 R4 D8 L4 BR6 E3 F3');
    await settled(page);
    const png = join(scratch, 'draw.png');
    const out = execFileSync(vecfont, ['draw', '--at', '100,100', '--png', png, 'S8 C12 U8 R4 D8 L4 BR6 E3 F3'], { encoding: 'utf8' });
    assertSame(await page.evaluate(() => document.getElementById('macro-picture').toDataURL('image/png')), png, 'the macro picture');
    assert.equal((await page.textContent('#macro-out')).trim(), out.trim());
    const segments = await page.evaluate(() => window.workshop.macro.segments.length);
    assert.ok(segments > 0);
  });

  // macro, the pen after each of its moves (x, y, blind) from the start at 100,100; null: none
  const paths = [
    ['S8 U8 R4 BR3 D2', [[100, 100, false], [100, 84, false], [108, 84, false], [114, 84, true], [114, 88, false]]],
    ['bm+5,5 n r9 c4 e1', [[100, 100, false], [105, 105, true], [105, 105, false], [106, 104, false]]],
    ['TA90 U 1 2', [[100, 100, false], [88, 100, false]]],
    ['U8 Q3', null],
  ];
  for (const [macro, path] of paths) {
    test(`the pen's path of ${macro}`, async () => {
      await page.fill('#macro-at', '100,100');
      await page.fill('#macro-text', macro);
      await settled(page);
      assert.deepEqual(await page.evaluate(() => window.workshop.macro.path), path);
    });
  }

  test('a glyph edit changes the text, the sheet and the saved font', async () => {
    const before = await setText(page, { font: 'ASCII.VEC', routine: 'outtext', text: 'AAA', numbers: [50, 50, 8, 15, 0] });
    const sheetBefore = await page.evaluate(() => document.getElementById('sheet').toDataURL('image/png'));
    await page.fill('#glyph-code', '65');
    const edited = 'BD8 E3 F3 BU8';
    await page.fill('#glyph-macro', edited);
    await settled(page);
    const afterEdit = await page.evaluate(() => document.getElementById('text-picture').toDataURL('image/png'));
    assert.notEqual(afterEdit, before);
    assert.match(await page.textContent('#glyph-check'), /^\s*65 'A'\s+advance 6,0/);
    await page.waitForFunction((old) => document.getElementById('sheet').toDataURL('image/png') !== old, sheetBefore);

    const download = page.waitForEvent('download');
    await page.click('#save-vec');
    const saved = readFileSync(await (await download).path(), 'latin1').split('\r\n');
    const shipped = readFileSync(join(source, 'fonts', 'ASCII.VEC'), 'latin1').split('\r\n');
    assert.equal(saved[65], edited);
    assert.equal(saved.length, shipped.length);
    saved.forEach((line, i) => { if (i !== 65) assert.equal(line, shipped[i], 'line ' + i); });

    // The saved font sets the text as the page showed it.
    const expected = join(scratch, 'edited.png');
    const font = join(scratch, 'EDITED.VEC');
    execFileSync('cp', [await (await download).path(), font]);
    execFileSync(vecfont, ['render', '--font', font, '--png', expected, 'outtext', 'AAA', '50', '50', '8', '15', '0']);
    assertSame(afterEdit, expected, 'the edited text');
  });

  test('the SVG font saved is the one vecfont export writes', async () => {
    await page.selectOption('#font', 'shipped:OUTLINE.VEC');
    await settled(page);
    const download = page.waitForEvent('download');
    await page.click('#save-svg');
    const saved = await download;
    assert.equal(saved.suggestedFilename(), 'OUTLINE.svg');
    const expected = join(scratch, 'OUTLINE.svg');
    execFileSync(vecfont, ['export', join(source, 'fonts', 'OUTLINE.VEC'), '-o', expected]);
    assert.equal(readFileSync(await saved.path(), 'utf8'), readFileSync(expected, 'utf8'));
  });

  // The vector export against `vecfont render -o x.svg` for the same call, byte for byte: a
  // round and a straight font, a curve of letters, a mode-13 screen with its taller pixels and
  // the seeded random colours of an effect.
  const svgCalls = [
    { font: 'ASCII.VEC', routine: 'outtext', text: 'Größe 1234', numbers: [20, 200, 12, 14, 0] },
    { font: 'ASCII.VEC', routine: 'outtext', text: 'Größe €', numbers: [20, 200, 12, 14, 0] },
    { font: 'OUTLINE.VEC', routine: 'circtext', text: 'around a circle', numbers: [320, 240, 8, 11] },
    { font: 'SMALL.VEC', routine: 'sintext', text: 'along a sine wave', numbers: [10, 100, 4, 10, 0, 0], mode: '13' },
    { font: 'ASCII.VEC', routine: 'xouttext', text: 'random colours', numbers: [20, 300, 16, 15, 10, 4], seed: '7' },
  ];
  for (const call of svgCalls) {
    test(`Export SVG of ${call.routine} in ${call.font} is what vecfont render -o writes`, async () => {
      await setText(page, call);
      const download = page.waitForEvent('download');
      await page.click('#export-svg');
      const saved = await download;
      assert.equal(saved.suggestedFilename(), 'vecfont-text.svg');
      const expected = join(scratch, `render-${call.font}-${call.routine}.svg`);
      const args = ['render', '--font', join(source, 'fonts', call.font), '--mode', call.mode || '12', '-o', expected];
      if (call.seed) args.push('--seed', call.seed);
      execFileSync(vecfont, [...args, call.routine, '--', call.text, ...call.numbers.map(String)]);
      assert.equal(readFileSync(await saved.path(), 'utf8'), readFileSync(expected, 'utf8'));
    });
  }

  test('a bad glyph macro shows its error in the check and in the text', async () => {
    await setText(page, { font: 'ASCII.VEC', routine: 'outtext', text: 'AB', numbers: [50, 50, 8, 15, 0] });
    await page.fill('#glyph-code', '66');
    await page.fill('#glyph-macro', 'U4 R4 Z9');
    await settled(page);
    assert.match(await page.textContent('#glyph-check'), /ERROR 5 Illegal function call/);
    assert.match(await page.textContent('#text-out'), /^error 5: Illegal function call/m);
  });

  test('a font source: its glyph lines are edited and compiled live', async () => {
    await page.selectOption('#font', 'shipped:ascii.glyphs');
    await page.fill('#text', 'HI');
    await settled(page);
    const before = await page.evaluate(() => document.getElementById('text-picture').toDataURL('image/png'));
    const text = await page.inputValue('#source-text');
    const edited = text.replace(/^glyph 'H'.*$/m, "glyph 'H'  0,0 4,8");
    assert.notEqual(edited, text);
    await paste(page, '#source-text', edited);
    assert.notEqual(await page.evaluate(() => document.getElementById('text-picture').toDataURL('image/png')), before);
    await paste(page, '#source-text', edited.replace("glyph 'H'  0,0 4,8", "glyph 'H'  0,0 4,"));
    assert.match(await page.textContent('#source-out'), /ascii\.glyphs:\d+: /);
    const download = page.waitForEvent('download');
    await page.click('#save-source');
    assert.match(readFileSync(await (await download).path(), 'utf8'), /^glyph 'H'  0,0 4,$/m);
  });
});

// ---- the glyph editor of the workshop ----

// The page position of glyph unit (x, y) in the glyph's view, as the editor last drew it.
async function unitAt(page, x, y) {
  return page.evaluate(([x, y]) => {
    const canvas = document.getElementById('glyph-view');
    const c = vecfontGlyphEditor.toCanvas(window.workshop.editor.view, { x, y });
    const box = canvas.getBoundingClientRect();
    return { x: box.left + (c.x * box.width) / canvas.width, y: box.top + (c.y * box.height) / canvas.height };
  }, [x, y]);
}

async function clickUnit(page, x, y, modifiers = []) {
  const at = await unitAt(page, x, y);
  for (const key of modifiers) await page.keyboard.down(key);
  await page.mouse.click(at.x, at.y);
  for (const key of modifiers) await page.keyboard.up(key);
}

async function dragUnit(page, from, to) {
  const a = await unitAt(page, ...from);
  const b = await unitAt(page, ...to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps: 6 });
  await page.mouse.up();
  await settled(page);
}

const glyphShape = (page) => page.evaluate(() => window.workshop.glyph.shape);

describe('the glyph editor', () => {
  let page;
  before(async () => { page = await openWorkshop(); });
  after(async () => { await page.close(); });

  // Opens a shipped font with no edits and shows one of its glyphs, the text set in it.
  async function start(font, glyph, text = 'AHA') {
    page.answer = true;
    await page.selectOption('#font', 'shipped:' + font);
    await settled(page);
    await page.selectOption('#routine', 'outtext');
    await settled(page);
    for (const [i, v] of [[0, 40], [1, 80], [2, 12], [3, 15], [4, 0]]) await page.fill('#n' + i, String(v));
    await page.fill('#text', text);
    await settled(page);
    await page.fill('#glyph-code', String(glyph));
    await settled(page);
    await page.locator('#glyph-view').scrollIntoViewIfNeeded();
  }

  test('the module\'s strokes of every shipped glyph are written back as the same strokes', async () => {
    const fonts = readdirSync(join(source, 'fonts')).filter((f) => f.endsWith('.VEC'));
    const problems = await page.evaluate(async (fonts) => {
      const out = [];
      for (const font of fonts) {
        const bytes = await (await fetch('fonts/' + font)).arrayBuffer();
        const lines = new TextDecoder('latin1').decode(bytes).split('\r\n');
        lines.pop();
        const read = await window.workshop.macroShapes(lines);
        const written = read.map((r) => (r.fixed ? '' : vecfontGlyphEditor.toMacro(vecfontGlyphEditor.fromShape(r.shape))));
        const again = await window.workshop.macroShapes(written);
        lines.forEach((line, code) => {
          if (read[code].fixed) return out.push(`${font} ${code}: ${read[code].fixed}`);
          if (JSON.stringify(again[code].shape) !== JSON.stringify(read[code].shape))
            out.push(`${font} ${code}: ${line} -> ${written[code]}`);
        });
      }
      return out;
    }, fonts);
    assert.deepEqual(problems, []);
  });

  // model (strokes, advance), its macro
  const written = [
    [[], [0, 0], ''],
    [[], [6, 0], 'BM+6,0'],
    [[[[0, 0], [4, 0]]], [4, 0], 'M+4,0'],
    [[[[1, 2], [3, 2], [4, 3], [4, 7]]], [4, 7], 'BM+1,2M+2,0M+1,1M+0,4'],
    [[[[2, -3], [2, -3]]], [5, 0], 'BM+2,-3M+0,0BM+3,3'],
    [[[[3, 4]]], [6, 0], 'BM+3,4M+0,0BM+3,-4'],
    [[[[0, 5], [4, 5]], [[-1, 8], [-1, 8], [0, 2]]], [6, -1], 'BM+0,5M+4,0BM-5,3M+0,0M+1,-6BM+6,-3'],  // a dot that a line goes on from
  ];
  test('a model is written as blind moves to each stroke and moves along it', async () => {
    const got = await page.evaluate((cases) => cases.map(([strokes, advance]) =>
      vecfontGlyphEditor.toMacro(vecfontGlyphEditor.fromShape({ strokes, advance }))), written);
    written.forEach(([strokes, , macro], i) => assert.equal(got[i], macro, JSON.stringify(strokes)));
  });

  // edit, its arguments, the strokes after it, the choice after it
  const L = [[0, 0], [0, 4], [3, 4]];
  const edits = [
    ['extendStroke', [{ stroke: 0, point: 2 }, { x: 3, y: 1 }], [[...L, [3, 1]]], { stroke: 0, point: 3 }],
    ['extendStroke', [{ stroke: 0, point: 0 }, { x: 2, y: 0 }], [[[2, 0], ...L]], { stroke: 0, point: 0 }],
    ['extendStroke', [{ stroke: 0, point: 1 }, { x: 2, y: 0 }], [L], null],
    ['extendStroke', [{ stroke: 1, point: 0 }, { x: 2, y: 0 }], [L, [[5, 5], [2, 0]]], { stroke: 1, point: 1 }, [[5, 5], [5, 5]]],
    ['startStroke', [{ x: 7, y: 1 }], [L, [[7, 1], [7, 1]]], { stroke: 1, point: 1 }],
    ['insertPoint', [0, 1, { x: 1, y: 4 }], [[[0, 0], [0, 4], [1, 4], [3, 4]]], { stroke: 0, point: 2 }],
    ['deletePoint', [{ stroke: 0, point: 1 }], [[[0, 0], [3, 4]]], { stroke: 0, point: 0 }],
    ['deletePoint', [{ stroke: 0, point: 0 }], [[[0, 4], [3, 4]]], { stroke: 0, point: 0 }],
    ['deletePoint', [{ stroke: 1, point: 1 }], [L], null, [[5, 5], [6, 6]]],
    ['deletePoint', [{ end: true }], [L], { end: true }],
    ['deleteStroke', [{ stroke: 0, point: 2 }], [[[5, 5], [6, 6]]], null, [[5, 5], [6, 6]]],
    ['movePoint', [{ stroke: 0, point: 1 }, { x: -1, y: 9 }], [[[0, 0], [-1, 9], [3, 4]]], { stroke: 0, point: 1 }],
  ];
  for (const [edit, args, strokes, choice, second] of edits) {
    test(`${edit} ${JSON.stringify(args)}`, async () => {
      const got = await page.evaluate(([edit, args, second, L]) => {
        const model = vecfontGlyphEditor.fromShape({ strokes: second ? [L, second] : [L], advance: [4, 0] });
        const choice = vecfontGlyphEditor[edit](model, ...args);
        return { strokes: vecfontGlyphEditor.toShape(model).strokes, choice };
      }, [edit, args, second, L]);
      assert.deepEqual(got.strokes, strokes);
      assert.deepEqual(got.choice, choice);
    });
  }

  // choice, step, the choice after it, in a model of strokes of 2 and 1 points and its end
  const cycle = [
    [null, 1, { stroke: 0, point: 0 }], [null, -1, { end: true }],
    [{ stroke: 0, point: 1 }, 1, { stroke: 1, point: 0 }], [{ stroke: 1, point: 0 }, 1, { end: true }],
    [{ end: true }, 1, { stroke: 0, point: 0 }], [{ stroke: 0, point: 0 }, -1, { end: true }],
    [{ stroke: 1, point: 0 }, -1, { stroke: 0, point: 1 }],
  ];
  test('] and [ go through the points in drawing order, the end last', async () => {
    const got = await page.evaluate((cases) => {
      const model = vecfontGlyphEditor.fromShape({ strokes: [[[0, 0], [1, 1]], [[3, 3]]], advance: [4, 0] });
      return cases.map(([choice, step]) => vecfontGlyphEditor.nextPoint(model, choice, step));
    }, cycle);
    cycle.forEach(([choice, step, after], i) => assert.deepEqual(got[i], after, JSON.stringify([choice, step])));
    // On the page: the keys choose, the arrows then move what they chose.
    await start('ASCII.VEC', 76, 'L');
    await page.locator('#glyph-view').focus();
    await page.keyboard.press('Escape');
    await page.keyboard.press(']');
    const first = (await glyphShape(page)).strokes[0][0];
    assert.equal(await page.textContent('#glyph-edit-status'), `point ${first[0]},${first[1]}`);
    await page.keyboard.press('[');
    assert.match(await page.textContent('#glyph-edit-status'), /^end 6,0$/);
    await page.keyboard.press('ArrowRight');
    await settled(page);
    assert.deepEqual((await glyphShape(page)).advance, [7, 0]);
    await page.click('#glyph-undo');
    await settled(page);
  });

  test('the history: undo and redo in order, typing in one glyph as one step', async () => {
    const got = await page.evaluate(() => {
      const h = new vecfontGlyphEditor.History();
      const out = [];
      h.record({ code: 65, before: 'a0', after: 'a1' });
      h.record({ code: 65, before: 'a1', after: 'a2', typing: true });
      h.record({ code: 65, before: 'a2', after: 'a3', typing: true });  // joins the last
      h.record({ code: 66, before: 'b0', after: 'b1', typing: true });  // another glyph
      h.record({ code: 66, before: 'b1', after: 'b1' });                // no change: nothing
      out.push(h.undo(), h.undo(), h.redo(), h.undo(), h.undo(), h.undo());
      h.record({ code: 65, before: 'a0', after: 'c1' });               // a new edit drops the redo
      out.push(h.redo(), h.undo(), h.undo());
      h.record({ code: 65, before: 'x', after: 'y', typing: true });
      h.record({ code: 65, before: 'y', after: 'x', typing: true });    // typed back: no step
      out.push(h.undo());
      return out;
    });
    assert.deepEqual(got, [
      { code: 66, macro: 'b0' }, { code: 65, macro: 'a1' }, { code: 65, macro: 'a3' },
      { code: 65, macro: 'a1' }, { code: 65, macro: 'a0' }, null,
      null, { code: 65, macro: 'a0' }, null,
      null,
    ]);
  });

  // macro, why the mouse leaves it alone (null: it may edit it)
  const fixed = [
    ['BM+1,2R3', null], ['bm-1, 2 nr3 d', null], ['M +3,4', null], ['', null],
    ['P1,2', /fills/], ['C4R2', /colours/], ['S8R2', /scales/], ['A1R2', /turns/], ['TA45R2', /turns/],
    ['M3,4', /fixed point/], ['R2 M 3,4', /fixed point/], ['XA$;', /cannot be read/], ['U4 Q', /cannot be read/],
  ];
  test('glyphs the mouse cannot hold exactly are only shown', async () => {
    await start('ASCII.VEC', 90, 'Z');
    for (const [macro, why] of fixed) {
      await page.fill('#glyph-macro', macro);
      await settled(page);
      const glyph = await page.evaluate(() => window.workshop.glyph);
      const status = await page.textContent('#glyph-edit-status');
      if (why === null) {
        assert.equal(glyph.fixed, null, macro);
        assert.doesNotMatch(status, /leaves this glyph/, macro);
        continue;
      }
      assert.match(glyph.fixed, why, macro);
      assert.match(status, why, macro);
      // A click, a drag and the keys change nothing.
      await page.mouse.click(...Object.values(await unitAt(page, 1, 1)));
      await dragUnit(page, [0, 0], [3, 3]);
      await settled(page);
      await page.keyboard.press('Delete');
      await settled(page);
      await page.keyboard.press('ArrowLeft');
      await settled(page);
      assert.equal(await page.inputValue('#glyph-macro'), macro);
    }
    await page.fill('#glyph-macro', 'BD5R4BD3U5H1L2G1D5BM+6,-8');
    await settled(page);
  });

  test('every glyph line of strokes in the shipped sources is written back as it was', async () => {
    const sources = readdirSync(join(source, 'fonts')).filter((f) => f.endsWith('.glyphs'))
      .map((f) => readFileSync(join(source, 'fonts', f), 'utf8')).filter((text) => !/^\s*outline\s/m.test(text));
    const problems = await page.evaluate((sources) => {
      const out = [];
      for (const text of sources) {
        const advance = Number(/^\s*advance\s+(-?\d+)/m.exec(text)[1]);
        for (const line of text.split('\n').filter((l) => /^\s*glyph\s/.test(l))) {
          const form = vecfontGlyphEditor.sourceForm(line, advance);
          if (form.fixed) continue;
          const back = form.write(vecfontGlyphEditor.fromShape(form.shape));
          if (back !== line) out.push(line + ' -> ' + back);
        }
      }
      return out;
    }, sources);
    assert.deepEqual(problems, []);
  });

  // a glyph line, the strokes the editor reads in it (or why it leaves it), its line after
  // the first stroke's first point moved to 9,9 and the advance set to 7
  const sourceLines = [
    ["glyph 'A'  0,8 0,3 1,2 ; 0,5 4,5", [[[0, 8], [0, 3], [1, 2]], [[0, 5], [4, 5]]], "glyph 'A' advance 7  9,9 0,3 1,2 ; 0,5 4,5"],
    ["glyph 'i' advance 3  1,4 1,8 ; 1,2   # a dot", [[[1, 4], [1, 8]], [[1, 2]]], "glyph 'i' advance 7  9,9 1,8 ; 1,2   # a dot"],
    ["glyph ''' 2,2 2,4", [[[2, 2], [2, 4]]], "glyph ''' advance 7 9,9 2,4"],
    ["glyph ' '", [], "glyph ' ' advance 7"],
    ["glyph '#'  1,1 2,2;3,3 # hash", [[[1, 1], [2, 2]], [[3, 3]]], "glyph '#' advance 7  9,9 2,2 ; 3,3 # hash"],
    ['glyph 0x41 0,0 1,1', [[[0, 0], [1, 1]]], 'glyph 0x41 advance 7 9,9 1,1'],
    ['glyph U+00C4 0,0 1,1', [[[0, 0], [1, 1]]], 'glyph U+00C4 advance 7 9,9 1,1'],
    ["glyph 'ä'  = 'a' + dots", /composed/],
    ["glyph '!'  2,2 2,5 + dot@1,7", /composed/],
    ['glyph 7    rows 4 .XXX. .XXX.', /bitmap/],
    ["glyph 'x'  1,1 ; ; 2,2", /empty stroke/],
    ["glyph 'x'  1,1 ;", /empty stroke/],
    ["glyph 'x'  1,1 2", /not one of strokes/],
    ["part dot 0,0 1,1", /not one of strokes/],
  ];
  test('a source\'s glyph lines as the editor reads and writes them', async () => {
    const got = await page.evaluate((lines) => lines.map(([line]) => {
      const form = vecfontGlyphEditor.sourceForm(line, 6);
      if (form.fixed) return { fixed: form.fixed };
      const model = vecfontGlyphEditor.fromShape(form.shape);
      const strokes = vecfontGlyphEditor.toShape(model).strokes;
      if (model.strokes.length) vecfontGlyphEditor.movePoint(model, { stroke: 0, point: 0 }, { x: 9, y: 9 });
      model.advance.x = 7;
      return { strokes, written: form.write(model), advance: form.shape.advance };
    }), sourceLines);
    sourceLines.forEach(([line, strokes, written], i) => {
      if (strokes instanceof RegExp) return assert.match(got[i].fixed || '', strokes, line);
      assert.deepEqual(got[i].strokes, strokes, line);
      assert.equal(got[i].written, written, line);
      assert.deepEqual(got[i].advance, [/advance 3/.test(line) ? 3 : 6, 0], line);
    });
  });

  test('a source\'s glyph lines are edited with the mouse and compiled at once', async () => {
    await page.selectOption('#font', 'shipped:ascii.glyphs');
    await settled(page);
    await page.fill('#text', 'HI');
    await page.fill('#glyph-code', '72');
    await settled(page);
    await page.locator('#glyph-view').scrollIntoViewIfNeeded();
    const original = await page.inputValue('#source-text');
    const text = await picture(page, 'text-picture');
    const macro = await page.inputValue('#glyph-macro');
    assert.match(original, /^glyph 'H'  0,2 0,8 ; 4,2 4,8 ; 0,5 4,5$/m);
    await dragUnit(page, [0, 2], [1, 3]);
    assert.match(await page.inputValue('#source-text'), /^glyph 'H'  1,3 0,8 ; 4,2 4,8 ; 0,5 4,5$/m);
    assert.equal(await page.textContent('#source-out'), 'compiled');
    assert.notEqual(await page.inputValue('#glyph-macro'), macro);
    assert.notEqual(await picture(page, 'text-picture'), text);
    // The end moves along the baseline only: the glyph's own advance.
    await dragUnit(page, [6, 0], [8, 1]);
    assert.match(await page.inputValue('#source-text'), /^glyph 'H' advance 8  1,3 0,8 ; 4,2 4,8 ; 0,5 4,5$/m);
    assert.match(await page.textContent('#glyph-check'), /advance 8,0/);
    const download = page.waitForEvent('download');
    await page.click('#save-source');
    assert.match(readFileSync(await (await download).path(), 'utf8'), /^glyph 'H' advance 8  1,3 0,8 ; 4,2 4,8 ; 0,5 4,5$/m);
    await page.click('#glyph-undo');
    await settled(page);
    await page.click('#glyph-undo');
    await settled(page);
    assert.equal(await page.inputValue('#source-text'), original);
    assert.equal(await page.inputValue('#glyph-macro'), macro);

    // Composed glyphs and bitmaps are left to their lines, as is every glyph of an outline font.
    for (const [glyph, why] of [[142, /composed/], [8, /bitmap/]]) {
      await page.fill('#glyph-code', String(glyph));
      await settled(page);
      assert.match(await page.textContent('#glyph-edit-status'), why);
      await dragUnit(page, [0, 0], [2, 2]);
      assert.equal(await page.inputValue('#source-text'), original);
    }
    await page.selectOption('#font', 'shipped:outline.glyphs');
    await settled(page);
    await page.fill('#glyph-code', '72');
    await settled(page);
    assert.match(await page.textContent('#glyph-edit-status'), /outline font/);
  });

  test('dragging a point changes the macro, the glyph\'s picture and the text, and the saved font', async () => {
    await start('ASCII.VEC', 65);
    const text = await picture(page, 'text-picture');
    const view = await picture(page, 'glyph-view');
    await dragUnit(page, [0, 8], [-1, 9]);
    await settled(page);
    const edited = 'BM+0,5M+4,0BM+0,3M+0,-5M-1,-1M-2,0M-1,1M-1,6BM+7,-9';
    assert.equal(await page.inputValue('#glyph-macro'), edited);
    assert.deepEqual((await glyphShape(page)).strokes[1], [[4, 8], [4, 3], [3, 2], [1, 2], [0, 3], [-1, 9]]);
    assert.notEqual(await picture(page, 'text-picture'), text);
    assert.notEqual(await picture(page, 'glyph-view'), view);
    assert.match(await page.textContent('#glyph-check'), /^\s*65 'A'\s+advance 6,0\s+box -1,2\.\.4,9/);
    assert.equal(await page.textContent('#glyph-edit-status'), 'point -1,9');

    // Saved: only line 65 is new; the tool sets the text from it as the page did; opened
    // again, the glyph is the one edited.
    const download = page.waitForEvent('download');
    await page.click('#save-vec');
    await settled(page);
    const file = join(scratch, 'DRAGGED.VEC');
    execFileSync('cp', [await (await download).path(), file]);
    const saved = readFileSync(file, 'latin1').split('\r\n');
    const shipped = readFileSync(join(source, 'fonts', 'ASCII.VEC'), 'latin1').split('\r\n');
    assert.equal(saved.length, shipped.length);
    saved.forEach((line, i) => assert.equal(line, i === 65 ? edited : shipped[i], 'line ' + i));
    const png = join(scratch, 'dragged.png');
    execFileSync(vecfont, ['render', '--font', file, '--png', png, 'outtext', 'AHA', '40', '80', '12', '15', '0']);
    assertSame(await picture(page, 'text-picture'), png, 'the text in the edited font');
    const shape = await glyphShape(page);
    page.dialogs = [];
    await page.setInputFiles('#open', file);
    await settled(page);
    await page.waitForFunction(() => document.getElementById('font-name').textContent === 'DRAGGED.VEC');
    await page.fill('#glyph-code', '65');
    await settled(page);
    assert.equal(await page.inputValue('#glyph-macro'), edited);
    assert.deepEqual(await glyphShape(page), shape);
    assert.deepEqual(page.dialogs, [], 'a saved font is switched without asking');
  });

  test('the end of the glyph is dragged like a point: its advance', async () => {
    await start('ASCII.VEC', 73, 'II');
    await dragUnit(page, [6, 0], [8, 0]);
    await settled(page);
    assert.match(await page.inputValue('#glyph-macro'), /BM\+\d+,-?\d+$/);
    assert.deepEqual((await glyphShape(page)).advance, [8, 0]);
    assert.match(await page.textContent('#glyph-check'), /advance 8,0/);
    await page.click('#glyph-undo');
    await settled(page);
    assert.deepEqual((await glyphShape(page)).advance, [6, 0]);
  });

  test('a drag beyond the view stops at the edge of its grid', async () => {
    await start('ASCII.VEC', 76, 'L');
    const view = await page.evaluate(() => window.workshop.editor.view);
    const from = await unitAt(page, 0, 8);
    const box = await page.locator('#glyph-view').boundingBox();
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width + 400, box.y + box.height + 400, { steps: 4 });
    await page.mouse.up();
    const points = (await glyphShape(page)).strokes.flat();
    assert.ok(points.some(([x, y]) => x === view.maxX - 1 && y === view.maxY - 1), JSON.stringify(points));
    await page.click('#glyph-undo');
  });

  test('a point added to a stroke, a stroke started and grown, points and strokes deleted, all undone and redone', async () => {
    await start('ASCII.VEC', 65);
    const original = await page.inputValue('#glyph-macro');
    const steps = [original];
    const strokes = async () => (await glyphShape(page)).strokes;
    const step = async () => steps.push(await page.inputValue('#glyph-macro'));

    // A click on the middle of the bar adds a point there, chosen; a drag bends the bar.
    await clickUnit(page, 2, 5);
    await settled(page);
    assert.deepEqual((await strokes())[0], [[0, 5], [2, 5], [4, 5]]);
    await step();
    await dragUnit(page, [2, 5], [2, 7]);
    await settled(page);
    assert.deepEqual((await strokes())[0], [[0, 5], [2, 7], [4, 5]]);
    await step();

    // Escape chooses nothing; a click on the grid starts a stroke as a dot, the next grows it.
    await page.keyboard.press('Escape');
    await settled(page);
    await clickUnit(page, -2, 1);
    await settled(page);
    assert.deepEqual((await strokes())[2], [[-2, 1], [-2, 1]]);
    await step();
    await clickUnit(page, -2, 4);
    await settled(page);
    assert.deepEqual((await strokes())[2], [[-2, 1], [-2, 4]]);
    await step();
    await clickUnit(page, 0, 9);
    await settled(page);
    assert.deepEqual((await strokes())[2], [[-2, 1], [-2, 4], [0, 9]]);
    await step();
    // Shift: a new stroke although an end is chosen.
    await clickUnit(page, 7, 7, ['Shift']);
    await settled(page);
    assert.equal((await strokes()).length, 4);
    await step();

    // The arrows move the chosen point a unit each.
    await clickUnit(page, 0, 9);
    await settled(page);
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowUp']) {
      await page.keyboard.press(key);
      await settled(page);
      await step();
    }
    assert.deepEqual((await strokes())[2], [[-2, 1], [-2, 4], [2, 8]]);

    // Delete removes the chosen point, Shift+Delete (or the button) its stroke; a stroke left
    // with one point goes.
    await clickUnit(page, -2, 4);
    await settled(page);
    await page.keyboard.press('Delete');
    await settled(page);
    assert.deepEqual((await strokes())[2], [[-2, 1], [2, 8]]);
    await step();
    await clickUnit(page, 7, 7);
    await settled(page);
    await page.click('#glyph-delete-point');
    await settled(page);
    assert.equal((await strokes()).length, 3);
    await step();
    await clickUnit(page, 2, 8);
    await settled(page);
    await page.keyboard.press('Shift+Delete');
    await settled(page);
    assert.deepEqual(await strokes(), [[[0, 5], [2, 7], [4, 5]], [[4, 8], [4, 3], [3, 2], [1, 2], [0, 3], [0, 8]]]);
    await step();
    await clickUnit(page, 2, 7);
    await settled(page);
    await page.click('#glyph-delete-stroke');
    await settled(page);
    assert.equal((await strokes()).length, 1);
    await step();

    // Undo walks back through every step to the font's own text, redo forward again, with
    // the buttons and with the keys; the text picture follows.
    const last = await picture(page, 'text-picture');
    await page.locator('#glyph-view').focus();
    for (let i = steps.length - 2; i >= 0; --i) {
      await (i % 2 ? page.keyboard.press('Control+z') : page.click('#glyph-undo'));
      await settled(page);
      assert.equal(await page.inputValue('#glyph-macro'), steps[i], 'undo to step ' + i);
    }
    assert.equal(await page.isDisabled('#glyph-undo'), true);
    const first = await picture(page, 'text-picture');
    assert.notEqual(first, last);
    for (let i = 1; i < steps.length; ++i) {
      const keys = ['Control+y', 'Control+Shift+Z'];
      await (i % 3 ? page.keyboard.press(keys[i % 2]) : page.click('#glyph-redo'));
      await settled(page);
      assert.equal(await page.inputValue('#glyph-macro'), steps[i], 'redo to step ' + i);
    }
    assert.equal(await page.isDisabled('#glyph-redo'), true);
    assert.equal(await picture(page, 'text-picture'), last);
  });

  test('undo goes back across glyphs and over typing', async () => {
    await start('ASCII.VEC', 72, 'HI');
    const h = await page.inputValue('#glyph-macro');
    await dragUnit(page, [0, 0], [1, 0]);
    await settled(page);
    const dragged = await page.inputValue('#glyph-macro');
    assert.notEqual(dragged, h);
    await page.fill('#glyph-code', '73');
    await settled(page);
    const i = await page.inputValue('#glyph-macro');
    await page.click('#glyph-macro');
    await settled(page);
    await page.keyboard.type(' R1');
    await settled(page);
    // Ctrl+Z in the macro box is the box's own; the button undoes the typing at once.
    await page.click('#glyph-undo');
    await settled(page);
    assert.equal(await page.inputValue('#glyph-macro'), i);
    await page.click('#glyph-undo');
    await settled(page);
    assert.equal(await page.inputValue('#glyph-code'), '72');
    assert.equal(await page.inputValue('#glyph-macro'), h);
    await page.click('#glyph-redo');
    await settled(page);
    assert.equal(await page.inputValue('#glyph-macro'), dragged);
  });

  test('typing at once after a drag is a step of its own', async () => {
    await start('ASCII.VEC', 72, 'H');
    const a = await unitAt(page, 0, 2);
    const b = await unitAt(page, 1, 2);
    // The drag and the typing in one go, before any answer of the module comes back.
    const [dragged, typed] = await page.evaluate(([a, b]) => {
      const canvas = document.getElementById('glyph-view');
      const box = document.getElementById('glyph-macro');
      const pointer = (type, at) => canvas.dispatchEvent(new PointerEvent(type, {
        clientX: at.x, clientY: at.y, button: 0, pointerId: 1, bubbles: true }));
      pointer('pointerdown', a);
      pointer('pointermove', b);
      pointer('pointerup', b);
      const dragged = box.value;
      box.value += 'R1';
      box.dispatchEvent(new Event('input', { bubbles: true }));
      return [dragged, box.value];
    }, [a, b]);
    await settled(page);
    assert.match(dragged, /^BM\+1,2/);
    assert.equal(await page.inputValue('#glyph-macro'), typed);
    await page.click('#glyph-undo');
    await settled(page);
    assert.equal(await page.inputValue('#glyph-macro'), dragged);
    await page.click('#glyph-undo');
    await settled(page);
    assert.equal(await page.inputValue('#glyph-macro'), readFileSync(join(source, 'fonts', 'ASCII.VEC'), 'latin1').split('\r\n')[72]);
  });

  test('a font switch asks before it throws edits away', async () => {
    await start('ASCII.VEC', 65);
    page.dialogs = [];
    await page.selectOption('#font', 'shipped:SMALL.VEC');
    await settled(page);
    assert.deepEqual(page.dialogs, [], 'no edits: no question');
    await page.fill('#glyph-code', '65');
    await settled(page);
    await dragUnit(page, [0, 0], [0, 1]);
    await settled(page);
    const edited = await page.inputValue('#glyph-macro');

    // No: the font and its edit stay.
    page.answer = false;
    await page.selectOption('#font', 'shipped:OUTLINE.VEC');
    await settled(page);
    assert.equal(page.dialogs.length, 1);
    assert.match(page.dialogs[0], /^confirm: .*SMALL\.VEC/);
    assert.equal(await page.inputValue('#font'), 'shipped:SMALL.VEC');
    assert.equal(await page.textContent('#font-name'), 'SMALL.VEC');
    assert.equal(await page.inputValue('#glyph-macro'), edited);
    await page.setInputFiles('#open', join(source, 'fonts', 'ASCII.VEC'));
    await settled(page);
    assert.equal(page.dialogs.length, 2);
    assert.equal(await page.textContent('#font-name'), 'SMALL.VEC');
    assert.equal(await page.inputValue('#glyph-macro'), edited);
    await page.click('#glyph-undo');
    await settled(page);
    assert.notEqual(await page.inputValue('#glyph-macro'), edited, 'the history stays too');
    await page.click('#glyph-redo');
    await settled(page);

    // Yes: the other font, its glyph as shipped, no history.
    page.answer = true;
    await page.selectOption('#font', 'shipped:OUTLINE.VEC');
    await settled(page);
    assert.equal(page.dialogs.length, 3);
    assert.equal(await page.textContent('#font-name'), 'OUTLINE.VEC');
    assert.equal(await page.inputValue('#glyph-macro'), readFileSync(join(source, 'fonts', 'OUTLINE.VEC'), 'latin1').split('\r\n')[65]);
    assert.equal(await page.isDisabled('#glyph-undo'), true);
  });
});

describe('the workshop\'s typeset text', () => {
  let page;
  before(async () => { page = await openWorkshop(); });
  after(async () => { await page.close(); });

  async function typeset(font, text, height) {
    await page.selectOption('#font', 'shipped:' + font);
    await page.selectOption('#routine', 'typeset');
    await page.fill('#height', height);
    await page.fill('#text', text);
    await settled(page);
  }

  async function exported() {
    const download = page.waitForEvent('download');
    await page.click('#export-svg');
    const saved = await download;
    assert.equal(saved.suggestedFilename(), 'vecfont-text.svg');
    return readFileSync(await saved.path(), 'utf8');
  }

  function tool(fontPath, text, height) {
    const svg = join(scratch, 'typeset.svg');
    const args = ['text', '--font', fontPath, '-o', svg];
    if (height) args.push('--height', height);
    execFileSync(vecfont, [...args, '--', text], { stdio: 'pipe' });
    return readFileSync(svg, 'utf8');
  }

  test('is the text view the page opens with, drawn smooth in its own canvas', async () => {
    assert.equal(await page.inputValue('#routine'), 'typeset');
    await settled(page);
    assert.ok(await page.isVisible('#typeset-picture'));
    assert.ok(!(await page.isVisible('#text-picture')));
    assert.ok(!(await page.isVisible('#mode')));
    // The page's size and the strokes' ink: the canvas has the drawing's proportions and dark
    // strokes with grey edges, as anti-aliased lines have.
    const answer = await page.evaluate(() => window.workshop.text);
    const seen = await page.evaluate(() => {
      const canvas = document.getElementById('typeset-picture');
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let ink = 0, edge = 0;
      for (let i = 3; i < data.length; i += 4) {
        if (data[i] === 255) ++ink;
        else if (data[i] > 0) ++edge;
      }
      return { width: canvas.width, height: canvas.height, ink, edge };
    });
    assert.ok(Math.abs(seen.width / seen.height - answer.width / answer.height) < 0.05, JSON.stringify(seen));
    assert.ok(seen.ink > 0 && seen.edge > 0, JSON.stringify(seen));
  });

  // font, text, cap height ('' the tool's default size): a glyph the font lacks, lengths in
  // other units, a font of fine strokes
  const calls = [
    ['ASCII.VEC', 'Größe €', '48px'],
    ['OUTLINE.VEC', 'around a circle', '5mm'],
    ['SMALL.VEC', 'small text, 80 a line', ''],
    ['FUTURAL.VEC', 'The quick brown fox', '0.25in'],
  ];
  for (const [font, text, height] of calls) {
    test(`Export SVG of ${text} in ${font} at ${height || 'the default size'} is what vecfont text -o writes`, async () => {
      await typeset(font, text, height);
      assert.equal(await exported(), tool(join(source, 'fonts', font), text, height));
    });
  }

  test('says which characters the font has no glyph for', async () => {
    await typeset('ASCII.VEC', 'Größe €', '48px');
    assert.match(await page.textContent('#text-out'), /no glyph for '€' \(U\+20AC\)/);
  });

  test('an edited glyph is set at once, as the saved font sets it', async () => {
    await typeset('ASCII.VEC', 'AHA', '10mm');
    const before = await exported();
    await page.fill('#glyph-code', '65');
    await page.fill('#glyph-macro', 'BD8 E3 F3 BU8');
    await settled(page);
    const after = await exported();
    assert.notEqual(after, before);
    const download = page.waitForEvent('download');
    await page.click('#save-vec');
    const font = join(scratch, 'TYPESET.VEC');
    execFileSync('cp', [await (await download).path(), font]);
    assert.equal(after, tool(font, 'AHA', '10mm'));
  });

  test('a cap height that is no length is refused, in the words of the tool', async () => {
    await typeset('ASCII.VEC', 'x', '12 furlongs');
    assert.match(await page.textContent('#text-out'), /^height: '12 furlongs' is not a length/m);
    await typeset('ASCII.VEC', 'x', '0mm');
    assert.match(await page.textContent('#text-out'), /^height: .*out of range/m);
  });
});

test('leaving the workshop asks while edits are not saved', async () => {
  for (const edited of [false, true]) {
    const page = await openWorkshop();
    await page.fill('#glyph-code', '65');
    await settled(page);
    await page.locator('#glyph-view').scrollIntoViewIfNeeded();
    if (edited) await dragUnit(page, [0, 8], [1, 9]);
    else await page.click('#glyph-code');  // the page has had a gesture, as before a real close
    await page.goto('about:blank');
    assert.equal(page.dialogs.filter((d) => d.startsWith('beforeunload')).length, edited ? 1 : 0, 'edited: ' + edited);
    await page.close();
  }
});

describe('the workshop\'s pictures at whole-number scales', () => {
  // window width (CSS pixels), screen pixels to a CSS pixel, text mode
  const sizes = [[1280, 1, '12'], [1366, 1, '12'], [1366, 1, '13'], [1440, 1, '12'], [1920, 1, '13'],
                 [700, 1, '12'], [1093, 1.25, '12'], [1366, 2, '13'], [1600, 0.8, '12']];
  for (const [width, ratio, mode] of sizes) {
    test(`at ${width} pixels wide, ${ratio} screen pixels a pixel, mode ${mode}`, async () => {
      const page = await browser.newPage({ viewport: { width, height: 900 }, deviceScaleFactor: ratio });
      await page.goto(address + 'workshop.html');
      await page.waitForFunction(() => window.workshop.ready || window.workshop.problem);
      await page.selectOption('#routine', 'outtext');  // the pixels of a routine
      await page.selectOption('#mode', mode);
      await page.fill('#text', 'o');
      await settled(page);
      const scales = await page.evaluate(() => ['text-picture', 'macro-picture', 'sheet'].map((id) => {
        const canvas = document.getElementById(id);
        const box = canvas.getBoundingClientRect();
        const r = window.devicePixelRatio;
        return [id, canvas.width, canvas.height, (box.width * r) / canvas.width, (box.height * r) / canvas.height];
      }));
      for (const [id, w, h, sx, sy] of scales) {
        const whole = Math.round(sx);
        assert.ok(whole >= 1 && Math.abs(sx - whole) < 1e-6 && Math.abs(sy - whole) < 1e-6,
                  `${id} ${w}x${h} shown at ${sx} x ${sy} screen pixels a pixel`);
      }
      if (mode === '13') assert.equal(scales[0][1], 320);
      await page.close();
    });
  }
});

describe('the font workshop with a font costly to draw', () => {
  let page;
  before(async () => { page = await openWorkshop(); });
  after(async () => { await page.close(); });

  // Every glyph floods the screen again and again, staying just under the work limit of one
  // DRAW: each glyph alone is drawn in a fraction of a second, a text or the sheet is not.
  const fill = Array.from({ length: 105 }, (_, i) => `P${i % 2 ? 4 : 2},15`).join('');
  const costly = join(scratch, 'costly.VEC');
  writeFileSync(costly, Array.from({ length: 256 }, () => fill).join('\r\n') + '\r\n');

  test('the page keeps answering, says what ran over and keeps the font and its edits', async () => {
    await page.selectOption('#routine', 'outtext');
    await page.fill('#text', 'ABABABABABABABABABAB');
    await settled(page);
    await page.setInputFiles('#open', costly);
    await page.waitForFunction(() => document.getElementById('font-name').textContent === 'costly.VEC');
    await settled(page);

    // The text ends within the module's work budget, or else the page's time budget, and says so.
    assert.match(await page.textContent('#text-out'),
                 /^glyphs stopped by the work limit: 65 \('A'\)|^the text ‘ABABABABABABABABABAB’ ran over the time budget \(1\.5 s\); not drawn$/m);
    assert.match(await page.textContent('#sheet-out'),
                 /^the sheet of costly\.VEC ran over the time budget|^glyphs stopped by the work limit: /);
    assert.equal(await page.textContent('#font-name'), 'costly.VEC');
    assert.equal(await page.inputValue('#font'), 'opened');

    // The page answers while the worker draws: while the worker runs one glyph's macro five
    // times over (each run a large part of a second of work), the page's timers run and clicks
    // are handled. Work on the main thread would hold both until the last run was done; these
    // are conditions, not times, so that a loaded machine only makes the runs longer.
    await page.evaluate(() => {
      const probe = window.probe = { drawing: false, ticks: 0, clicks: [] };
      probe.timer = setInterval(() => { if (probe.drawing) probe.ticks += 1; }, 10);
      document.getElementById('macro-path').addEventListener('click', () => probe.clicks.push(probe.drawing));
    });
    for (let i = 0; i < 4; ++i) {
      await page.evaluate(async (macro) => {
        const probe = window.probe;
        probe.drawing = true;
        probe.run = (async () => {
          for (let n = 0; n < 5; ++n) {
            await window.workshop.request('draw', { macro, mode: 12, at: false, x: 0, y: 0, colour: 15 },
                                          { budget: 120000 });
          }
          probe.drawing = false;
        })();
      }, fill);
      await page.click('#macro-path');
      await page.evaluate(() => window.probe.run);
    }
    await settled(page);
    const probe = await page.evaluate(() => { clearInterval(window.probe.timer); return window.probe; });
    assert.deepEqual(probe.clicks, [true, true, true, true], 'clicks handled while the sheets were drawn');
    assert.ok(probe.ticks > 0, 'the page\'s timers did not run while the sheets were drawn');

    // One glyph over a shorter budget is named (a budget no glyph of this font is drawn within).
    await page.evaluate(() => { window.workshop.budgetMs = 1; });
    await page.fill('#glyph-code', '67');
    await settled(page);
    await page.evaluate(() => { window.workshop.budgetMs = 1500; });
    assert.equal(await page.textContent('#glyph-check'), "glyph 'C' (67) ran over the time budget (0.001 s); not drawn");

    // An edit survives the fresh workers: a text of the edited glyph alone is drawn from it.
    await page.fill('#glyph-code', '66');
    await page.fill('#glyph-macro', 'U6 R4 D6 L4');
    await page.fill('#text', 'BBB');
    await settled(page);
    const edited = join(scratch, 'costly-edited.VEC');
    const lines = readFileSync(costly, 'latin1').split('\r\n');
    lines[66] = 'U6 R4 D6 L4';
    writeFileSync(edited, lines.join('\r\n'), 'latin1');
    const png = join(scratch, 'costly-edited.png');
    const numbers = await Promise.all([0, 1, 2, 3, 4].map((i) => page.inputValue('#n' + i)));
    execFileSync(vecfont, ['render', '--font', edited, '--png', png, 'outtext', 'BBB', ...numbers]);
    assertSame(await picture(page, 'text-picture'), png, 'the text in the edited glyph');

    // A text that runs over a short time budget, then the edited glyph again in the fresh worker.
    const restarts = await page.evaluate(() => window.workshop.restarts);
    await page.evaluate(() => { window.workshop.budgetMs = 1; });
    await page.fill('#text', 'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA');
    await settled(page);
    await page.evaluate(() => { window.workshop.budgetMs = 1500; });
    assert.equal(await page.textContent('#text-out'),
                 'the text ‘AAAAAAAAAAAAAAAAAAAAAAAA…’ ran over the time budget (0.001 s); not drawn');
    assert.equal(await page.evaluate(() => window.workshop.restarts), restarts + 1);
    await page.fill('#text', 'BBB');
    await settled(page);
    assertSame(await picture(page, 'text-picture'), png, 'the edited glyph after a fresh worker');

    // Back on a shipped font, everything is drawn again.
    await page.selectOption('#font', 'shipped:ASCII.VEC');
    await settled(page);
    assert.equal(await page.textContent('#sheet-out'), '');
    assert.doesNotMatch(await page.textContent('#text-out'), /time budget/);
  });

  test('a fresh worker gets an edited source back', async () => {
    await page.selectOption('#font', 'shipped:ascii.glyphs');
    await settled(page);
    const text = await page.inputValue('#source-text');
    const edited = text.replace(/^glyph 'H'.*$/m, "glyph 'H'  0,0 4,8 ; 0,8 4,0");
    assert.notEqual(edited, text);
    await paste(page, '#source-text', edited);
    await page.selectOption('#routine', 'outtext');
    await page.fill('#text', 'HI');
    await settled(page);
    const before = await picture(page, 'text-picture');
    // A budget the costly glyph's macro is not drawn within ends the worker. (A request done
    // in a few milliseconds could be answered before a loaded page's timer of one fires.)
    const restarts = await page.evaluate(() => window.workshop.restarts);
    await page.evaluate(() => { window.workshop.budgetMs = 1; });
    await page.fill('#macro-text', fill);
    await settled(page);
    await page.evaluate(() => { window.workshop.budgetMs = 1500; });
    assert.match(await page.textContent('#macro-out'),
                 /^the macro ‘P2,15P4,15.*…’ ran over the time budget \(0\.001 s\); not drawn$/);
    assert.ok(await page.evaluate(() => window.workshop.restarts) > restarts);
    // The text set again in the fresh worker: from the edited source.
    await page.fill('#text', 'I');
    await settled(page);
    assert.notEqual(await picture(page, 'text-picture'), before);
    await page.fill('#text', 'HI');
    await settled(page);
    assert.equal(await picture(page, 'text-picture'), before);
    assert.equal(await page.inputValue('#source-text'), edited);
  });
});

describe('the workshop\'s files', () => {
  let page;
  before(async () => { page = await openWorkshop(); });
  after(async () => { await page.close(); });

  const fixtures = join(source, 'tests', 'fixtures', 'fonts');
  const textPicture = (page) => picture(page, 'text-picture');

  async function setOutText(text, numbers) {
    await page.selectOption('#routine', 'outtext');
    for (let i = 0; i < numbers.length; ++i) await page.fill('#n' + i, String(numbers[i]));
    await page.fill('#text', text);
    await settled(page);
  }

  // What `vecfont render` draws for the same call, and what it prints.
  function rendered(font, text, numbers) {
    const png = join(scratch, `rendered-${basename(font)}.png`);
    const run = spawnSync(vecfont, ['render', '--font', font, '--png', png, 'outtext', '--', text, ...numbers.map(String)],
                          { encoding: 'utf8' });
    assert.equal(run.status, 0, run.stderr);
    return { png, out: run.stdout.trim() };
  }

  async function savedAs(button) {
    const download = page.waitForEvent('download');
    await page.click(button);
    const saved = await download;
    return { name: saved.suggestedFilename(), path: await saved.path() };
  }

  // An SVG font and a LibreCAD font, each with a curve or an arc and a composed letter.
  for (const file of ['tiny.svg', 'tiny.lff']) {
    test(`${file} opened from the disk sets the text as vecfont render does`, async () => {
      await page.setInputFiles('#open', join(fixtures, file));
      await settled(page);
      assert.equal(await page.textContent('#font-out'), '');
      assert.equal(await page.textContent('#font-name'), file);
      assert.equal(await page.inputValue('#font'), 'opened');
      assert.equal(await page.textContent('#font option[value=opened]'), file + ' (opened)');
      const numbers = [10, 300, 1, 15, 0];
      await setOutText('Aoä', numbers);
      const expected = rendered(join(fixtures, file), 'Aoä', numbers);
      assertSame(await textPicture(page), expected.png, 'the text picture');
      assert.ok((await page.textContent('#text-out')).startsWith(expected.out));
      // The compiled font is saved under the file's own name.
      const saved = await savedAs('#save-vec');
      assert.equal(saved.name, file.replace(/\.\w+$/, '') + '.VEC');
      assert.ok(readFileSync(saved.path).length > 0);
    });
  }

  // Files that are no font, or no good one: the message `vecfont check` gives for the file,
  // and the font in use stays, the selector on it.
  const bad = [
    ['empty.VEC', ''],
    ['picture.svg', '<svg xmlns="http://www.w3.org/2000/svg"><rect width="4" height="4"/></svg>\n'],
    ['loop.lff', '[0041] A\nC0042\n[0042] B\nC0041\n'],
    ['Broken.glyphs', 'font broken\nglyph 65 0,0 4,0\n'],
    ['huge.VEC', 'R'.repeat((16 << 20) + 1)],
  ];
  for (const [name, content] of bad) {
    test(`${name} that cannot be read keeps the font in use`, async () => {
      await page.selectOption('#font', 'shipped:OUTLINE.VEC');
      await setOutText('ABC', [20, 100, 8, 15, 0]);
      const before = await textPicture(page);
      const file = join(scratch, name);
      writeFileSync(file, content);
      const check = spawnSync(vecfont, ['check', name], { cwd: scratch, encoding: 'utf8' });
      assert.notEqual(check.status, 0);
      const message = check.stderr.trim().replace(/^vecfont check: /, '');
      await page.setInputFiles('#open', file);
      await settled(page);
      assert.equal(await page.textContent('#font-out'), message);
      assert.equal(await page.textContent('#font-name'), 'OUTLINE.VEC');
      assert.equal(await page.inputValue('#font'), 'shipped:OUTLINE.VEC');
      assert.equal(await textPicture(page), before);
      // Still OUTLINE.VEC for the next text.
      await setOutText('DEF', [20, 100, 8, 15, 0]);
      assertSame(await textPicture(page), rendered(join(source, 'fonts', 'OUTLINE.VEC'), 'DEF', [20, 100, 8, 15, 0]).png,
                 'the text after the failed open');
      // The next font put in use clears the message.
      await page.selectOption('#font', 'shipped:ASCII.VEC');
      await settled(page);
      assert.equal(await page.textContent('#font-out'), '');
    });
  }

  test('a file that cannot be read keeps the opened font it would have replaced', async () => {
    const mixed = join(source, 'tests', 'fixtures', 'check', 'mixed.VEC');
    await page.setInputFiles('#open', mixed);
    await settled(page);
    writeFileSync(join(scratch, 'empty.VEC'), '');
    await page.setInputFiles('#open', join(scratch, 'empty.VEC'));
    await settled(page);
    assert.match(await page.textContent('#font-out'), /^empty\.VEC: /);
    assert.equal(await page.inputValue('#font'), 'opened');
    assert.equal(await page.textContent('#font option[value=opened]'), 'mixed.VEC (opened)');
    // Away and back: the opened font is still the one that was read.
    await page.selectOption('#font', 'shipped:ASCII.VEC');
    await settled(page);
    await page.selectOption('#font', 'opened');
    await settled(page);
    assert.equal(await page.textContent('#font-name'), 'mixed.VEC');
    await setOutText('ABC abc', [30, 60, 12, 10, 0]);
    assertSame(await textPicture(page), rendered(mixed, 'ABC abc', [30, 60, 12, 10, 0]).png, 'the text in mixed.VEC');
  });

  test('an opened source keeps its own name in every label', async () => {
    const file = join(scratch, 'Block.glyphs');
    writeFileSync(file, readFileSync(join(source, 'fonts', 'small.glyphs')));
    await page.setInputFiles('#open', file);
    await settled(page);
    assert.equal(await page.textContent('#font-name'), 'Block.glyphs');
    assert.equal(await page.textContent('#font option[value=opened]'), 'Block.glyphs (opened)');
    // The sheet, title included, as `vecfont sheet` draws the compiled font for a file of the
    // source's name (a .VEC by its content).
    const compiled = mkdtempSync(join(scratch, 'compiled-'));
    execFileSync(vecfont, ['compile', file, '-o', join(compiled, 'block.VEC')]);
    writeFileSync(join(compiled, 'Block.glyphs'), readFileSync(join(compiled, 'block.VEC')));
    const sheet = join(scratch, 'block-sheet.png');
    execFileSync(vecfont, ['sheet', 'Block.glyphs', '--mode', '12', '--png', sheet], { cwd: compiled });
    assertSame(await picture(page, 'sheet'), sheet, 'the sheet');
    // Its errors, as `vecfont check` words them.
    const text = await page.inputValue('#source-text');
    const broken = text.replace(/^(glyph 'A'.*\S)\s*$/m, '$1 4,');
    assert.notEqual(broken, text);
    writeFileSync(file, broken);
    const check = spawnSync(vecfont, ['check', 'Block.glyphs'], { cwd: scratch, encoding: 'utf8' });
    await paste(page, '#source-text', broken);
    assert.equal(await page.textContent('#source-out'), check.stderr.trim().replace(/^vecfont check: /, ''));
    await paste(page, '#source-text', text);
    assert.equal((await savedAs('#save-vec')).name, 'Block.VEC');
    assert.equal((await savedAs('#save-source')).name, 'Block.glyphs');
  });
});
