// A small PNG reader for the browser tests: 8-bit grey, RGB, RGBA and palette images of 1 to 8
// bits, not interlaced; enough for the pictures the project and the browser write. Returns
// the picture as RGB bytes so that pictures of different colour types compare pixel for pixel.
import { inflateSync } from 'node:zlib';

export function decodePng(buffer) {
  const signature = '89504e470d0a1a0a';
  if (buffer.subarray(0, 8).toString('hex') !== signature) throw new Error('not a PNG');
  let width = 0, height = 0, depth = 0, type = 0, interlace = 0;
  let palette = null;
  const data = [];
  for (let at = 8; at < buffer.length;) {
    const length = buffer.readUInt32BE(at);
    const kind = buffer.toString('latin1', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      type = body[9];
      interlace = body[12];
    } else if (kind === 'PLTE') palette = body;
    else if (kind === 'IDAT') data.push(body);
    else if (kind === 'IEND') break;
    at += 12 + length;
  }
  if (interlace) throw new Error('interlaced PNG');
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[type];
  if (!channels || (type !== 3 && type !== 0 && depth !== 8)) throw new Error('PNG type');
  const bitsPerPixel = channels * depth;
  const stride = Math.ceil((width * bitsPerPixel) / 8);
  const step = Math.max(1, bitsPerPixel >> 3);
  const raw = inflateSync(Buffer.concat(data));
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const prior = y ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= step ? out[i - step] : 0;
      const b = prior[i];
      const c = i >= step ? prior[i - step] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[i] = v & 255;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const o = (y * width + x) * 3;
      if (type === 3 || type === 0) {
        const bit = x * depth;
        const byte = rows[y * stride + (bit >> 3)];
        const v = (byte >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
        if (type === 3) palette.copy(rgb, o, v * 3, v * 3 + 3);
        else rgb.fill(Math.round((v * 255) / ((1 << depth) - 1)), o, o + 3);
      } else {
        const i = y * stride + x * channels;
        if (channels >= 3) rows.copy(rgb, o, i, i + 3);
        else rgb.fill(rows[i], o, o + 3);
      }
    }
  }
  return { width, height, rgb };
}

export function decodeDataUrl(url) {
  const comma = url.indexOf(',');
  if (!url.startsWith('data:image/png;base64,')) throw new Error('not a PNG data URL');
  return decodePng(Buffer.from(url.slice(comma + 1), 'base64'));
}

// Where two pictures differ: null when equal, else a short description.
export function difference(actual, expected) {
  if (actual.width !== expected.width || actual.height !== expected.height)
    return `size ${actual.width}x${actual.height}, expected ${expected.width}x${expected.height}`;
  let count = 0, first = -1;
  for (let i = 0; i < actual.rgb.length; i += 3) {
    if (actual.rgb[i] !== expected.rgb[i] || actual.rgb[i + 1] !== expected.rgb[i + 1] ||
        actual.rgb[i + 2] !== expected.rgb[i + 2]) {
      if (first < 0) first = i / 3;
      ++count;
    }
  }
  if (!count) return null;
  return `${count} pixels differ, the first at (${first % actual.width},${Math.floor(first / actual.width)})`;
}
