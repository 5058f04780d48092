// The static server of the browser pages: it stays inside its folder (links followed), names
// only itself by loopback names, and speaks plain HTTP; a bad command line is one line.
//   node --test tests/web_serve_test.mjs
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { makeServer, parsePort, targetSegments } from '../scripts/web-serve.mjs';

const script = join(dirname(fileURLToPath(import.meta.url)), '..', 'scripts', 'web-serve.mjs');
const base = mkdtempSync(join(tmpdir(), 'vecfont-serve-'));
const root = join(base, 'web');
const secret = join(base, 'secret.txt');
let server, port;

before(async () => {
  mkdirSync(join(root, 'fonts'), { recursive: true });
  writeFileSync(join(root, 'index.html'), 'the index');
  writeFileSync(join(root, 'workshop.html'), 'the workshop');
  writeFileSync(join(root, 'fonts', 'A.VEC'), 'a font');
  writeFileSync(secret, 'not to be served');
  symlinkSync(secret, join(root, 'leak.txt'));           // a link out of the folder
  symlinkSync(base, join(root, 'up'));                    // a folder link out of it
  symlinkSync(join(root, 'fonts', 'A.VEC'), join(root, 'alias.vec'));  // a link inside it
  symlinkSync('/etc/passwd', join(root, 'passwd'));
  const { realpathSync } = await import('node:fs');
  server = makeServer(realpathSync(root));
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  port = server.address().port;
});

after(() => {
  server.close();
  rmSync(base, { recursive: true, force: true });
});

function fetchRaw(path, { method = 'GET', host } = {}) {
  return new Promise((done, fail) => {
    const headers = { Host: host ?? `127.0.0.1:${port}` };
    const req = request({ host: '127.0.0.1', port, path, method, headers }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () =>
        done({ status: response.statusCode, headers: response.headers,
          body: Buffer.concat(chunks).toString() }));
    });
    req.on('error', fail);
    req.end();
  });
}

test('serves only files whose real path lies inside the folder', async () => {
  const cases = [
    ['/', 200, 'the index'],
    ['/workshop.html', 200, 'the workshop'],
    ['//workshop.html', 200, 'the workshop'],
    ['/fonts//A.VEC?x=1#y', 200, 'a font'],
    ['/alias.vec', 200, 'a font'],
    ['/leak.txt', 404, 'not found\n'],
    ['/passwd', 404, 'not found\n'],
    ['/up/secret.txt', 404, 'not found\n'],
    ['/fonts', 404, 'not found\n'],
    ['/../secret.txt', 400, 'bad path\n'],
    ['/%2e%2e/secret.txt', 400, 'bad path\n'],
    ['/fonts/%2e%2e/%2e%2e/secret.txt', 400, 'bad path\n'],
    ['/a%00b', 400, 'bad path\n'],
    ['/%E0%A4%A', 400, 'bad path\n'],
    ['/nothing.html', 404, 'not found\n'],
  ];
  for (const [path, status, body] of cases) {
    const reply = await fetchRaw(path);
    assert.equal(reply.status, status, path);
    assert.equal(reply.body, body, path);
    assert.equal(Number(reply.headers['content-length']), Buffer.byteLength(body), path);
  }
});

test('answers only requests that name it by a loopback name', async () => {
  const cases = [
    [`127.0.0.1:${port}`, 200], ['localhost', 200], [`LOCALHOST:${port}`, 200],
    [`[::1]:${port}`, 200], ['evil.example', 421], [`evil.example:${port}`, 421],
    ['127.0.0.1.evil.example', 421], ['localhost.', 421],
  ];
  for (const [host, status] of cases)
    assert.equal((await fetchRaw('/index.html', { host })).status, status, host);
  // A request without a Host line at all.
  const raw = await new Promise((done, fail) => {
    const socket = connect(port, '127.0.0.1', () => socket.end('GET /index.html HTTP/1.0\r\n\r\n'));
    let text = '';
    socket.on('data', (c) => { text += c; });
    socket.on('end', () => done(text));
    socket.on('error', fail);
  });
  assert.match(raw, /^HTTP\/1\.1 421 /);
});

test('GET and HEAD only, HEAD with the length of what GET sends', async () => {
  for (const method of ['POST', 'PUT', 'DELETE', 'OPTIONS']) {
    const reply = await fetchRaw('/index.html', { method });
    assert.equal(reply.status, 405, method);
    assert.equal(reply.headers.allow, 'GET, HEAD', method);
  }
  const head = await fetchRaw('/workshop.html', { method: 'HEAD' });
  assert.equal(head.status, 200);
  assert.equal(head.headers['content-length'], String('the workshop'.length));
  assert.equal(head.body, '');
  assert.equal(head.headers['content-type'], 'text/html; charset=utf-8');
});

test('the request target is read as a path, never as an address', () => {
  assert.deepEqual(targetSegments('//workshop.html'), ['workshop.html']);
  assert.deepEqual(targetSegments('/a/./b/../c'), ['a', 'c']);
  assert.deepEqual(targetSegments('/fonts/'), ['fonts', 'index.html']);
  assert.equal(targetSegments('http://evil/x'), null);
  assert.equal(targetSegments('/a\\..\\..\\b'), null);
  assert.equal(targetSegments('*'), null);
});

function run(args) {
  return new Promise((done) => {
    const child = spawn(process.execPath, [script, ...args]);
    let out = '', err = '';
    child.stdout.on('data', (c) => { out += c; });
    child.stderr.on('data', (c) => { err += c; });
    const timer = setTimeout(() => child.kill(), 10000);
    child.on('exit', (code) => { clearTimeout(timer); done({ code, out, err }); });
  });
}

test('a bad or busy port, or a missing folder, is one line and an exit code', async () => {
  const cases = [
    [[root, 'abc'], 2, "web-serve: PORT 'abc' is not a port number (0 to 65535)\n"],
    [[root, '70000'], 2, "web-serve: PORT '70000' is not a port number (0 to 65535)\n"],
    [[root, '-1'], 2, "web-serve: PORT '-1' is not a port number (0 to 65535)\n"],
    [[root, '80\u001b[2J'], 2, "web-serve: PORT '80\\u001b[2J' is not a port number (0 to 65535)\n"],
    [[join(base, 'gone'), '0'], 2, null],
    [[secret, '0'], 2, null],
    [[root, String(port)], 1, `web-serve: cannot listen on 127.0.0.1:${port}: the port is in use\n`],
  ];
  for (const [args, code, err] of cases) {
    const result = await run(args);
    assert.equal(result.code, code, args.join(' '));
    assert.equal(result.out, '', args.join(' '));
    assert.equal(result.err.split('\n').length, 2, result.err);
    if (err) assert.equal(result.err, err);
    else assert.match(result.err, /^web-serve: '.*' is not a folder/);
  }
  assert.equal(parsePort(undefined), 8000);
  assert.equal(parsePort('0'), 0);
});
