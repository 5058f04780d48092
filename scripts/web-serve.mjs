// Serves a folder of static files on 127.0.0.1: node scripts/web-serve.mjs DIR [PORT]
// Prints the address once it listens (port 0: any free port). Only regular files whose real
// path (links followed) lies inside DIR are served, read-only, and only to requests that name
// this machine by a loopback name, so that a web page elsewhere cannot reach it through a name
// of its own (DNS rebinding). A bad DIR or PORT is one line on standard error and exit code 2;
// a port that cannot be had, exit code 1.
import { createServer } from 'node:http';
import { constants } from 'node:fs';
import { open, realpath, stat } from 'node:fs/promises';
import { extname, join, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.png': 'image/png', '.svg': 'image/svg+xml',
  '.json': 'application/json', '.md': 'text/plain; charset=utf-8',
};

// The host names a request may carry: this machine's loopback names, with any port or none.
const loopback = /^(127\.0\.0\.1|localhost|\[::1\])(:\d{1,5})?$/i;

// What a message may echo of a value typed by someone else: control characters escaped.
export function shown(text) {
  return String(text).replace(/[\u0000-\u001f\u007f-\u009f\u200b-\u200f\u2028-\u202e\u2066-\u2069]/g,
    (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`);
}

// The port of the command line: whole digits from 0 to 65535, or nothing (8000).
export function parsePort(text) {
  if (text === undefined) return 8000;
  if (!/^\d{1,5}$/.test(text) || Number(text) > 65535)
    throw new Error(`PORT '${shown(text)}' is not a port number (0 to 65535)`);
  return Number(text);
}

// The path of a request's target inside the folder, as segments, or null when the target is
// not a plain absolute path that stays inside it. The query and fragment are left out; "//x"
// is the path "/x", never a host.
export function targetSegments(target) {
  if (typeof target !== 'string' || !target.startsWith('/')) return null;
  const path = target.split(/[?#]/, 1)[0];
  let decoded;
  try {
    decoded = decodeURIComponent(path);
  } catch {
    return null;
  }
  if (decoded.includes('\0') || decoded.includes('\\')) return null;
  const segments = [];
  for (const segment of decoded.split('/')) {
    if (segment === '' || segment === '.') continue;
    if (segment === '..') {
      if (segments.length === 0) return null;
      segments.pop();
    } else {
      segments.push(segment);
    }
  }
  if (decoded.endsWith('/') || segments.length === 0) segments.push('index.html');
  return segments;
}

function reply(response, status, text, headers = {}) {
  const body = Buffer.from(text);
  response.writeHead(status, {
    'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': body.length, ...headers,
  });
  response.end(body);
}

// A server of the folder `root` (its real path), not yet listening.
export function makeServer(root) {
  return createServer(async (request, response) => {
    try {
      if (!loopback.test(request.headers.host || '')) {
        reply(response, 421, 'this server answers only to 127.0.0.1, localhost and [::1]\n');
        return;
      }
      if (request.method !== 'GET' && request.method !== 'HEAD') {
        reply(response, 405, 'only GET and HEAD\n', { Allow: 'GET, HEAD' });
        return;
      }
      const segments = targetSegments(request.url);
      if (!segments) {
        reply(response, 400, 'bad path\n');
        return;
      }
      // The real path decides: a link that leads out of the folder is not served.
      const file = await realpath(join(root, ...segments));
      if (!file.startsWith(root + sep)) throw new Error('outside the folder');
      const handle = await open(file, constants.O_RDONLY | constants.O_NOFOLLOW);
      let body;
      try {
        if (!(await handle.stat()).isFile()) throw new Error('not a file');
        body = await handle.readFile();
      } finally {
        await handle.close();
      }
      response.writeHead(200, {
        'Content-Type': types[extname(file).toLowerCase()] || 'application/octet-stream',
        'Content-Length': body.length,
        'Cache-Control': 'no-cache',
      });
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      reply(response, 404, 'not found\n');
    }
  });
}

async function main() {
  const fail = (message, code) => {
    process.stderr.write(`web-serve: ${message}\n`);
    process.exit(code);
  };
  let root, port;
  try {
    port = parsePort(process.argv[3]);
  } catch (error) {
    fail(error.message, 2);
  }
  const folder = process.argv[2] || '.';
  try {
    root = await realpath(folder);
    if (!(await stat(root)).isDirectory()) throw new Error('not a folder');
  } catch (error) {
    fail(`'${shown(folder)}' is not a folder${error.code ? ` (${error.code})` : ''}`, 2);
  }
  const server = makeServer(root);
  server.on('error', (error) => {
    const why = { EADDRINUSE: 'the port is in use', EACCES: 'permission denied' }[error.code] ||
      error.message;
    fail(`cannot listen on 127.0.0.1:${port}: ${why}`, 1);
  });
  server.listen(port, '127.0.0.1', () => {
    console.log(`http://127.0.0.1:${server.address().port}/`);
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) main();
