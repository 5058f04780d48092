// The workshop's module, off the page's main thread. The page (workshop.js, through its
// `workshop.request`) posts one request at a time and gets one reply for each; a request that
// runs over its time budget is ended by the page, which terminates this worker and starts a
// fresh one. A fresh worker knows nothing: the page writes its files and opens its font again.
//
// Request:  { id, kind, ...fields }      Reply: { id, answer, pictures } or { id, failure }
// `pictures`: [{ target, width, height, pixels }] for the canvases the call drew into (target
// 0 the text, 1 the macro line, 2 the sheet; `pixels` RGBA, transferred). `failure`: a message
// when the call itself threw (a fault of the page or the module, not of the font).
//
// kind       fields                          answer
// start      -                               { routines, cp437: [256 characters],
//                                              shipped: { fonts, sources } }; the first loads
//                                              the module and the shipped fonts (/fonts)
// write      path, bytes (Uint8Array|string) null; makes the folders on the way
// read       path                            Uint8Array
// open       path, label                     { problem, lines }: any font the font kit reads,
//                                              by content, shown as `label`; one that cannot
//                                              be read leaves the open font
// compile    source, text, vec               { error, lines } (writes `text` to `source` first)
// set        code, macro, save               null; the open font's glyph, saved to `save`
// save       path                            '' or what went wrong
// check      -                               null; the whole open font checked again
// render     call (see below)                ws_render's answer; pictures [0]
// renderSvg  call                            the SVG document
// typeset    call: { font, text, height }        ws_typeset's answer
// typesetSvg call                            the SVG document `vecfont text` writes; '' when
//                                              the text cannot be set
// draw       macro, mode, at, x, y, colour   ws_draw's answer; pictures [1]
// glyph      code                            ws_glyph's answer (with the strokes the mouse
//                                              editor takes)
// shapes     macros                          [{ shape, fixed }]: each macro's exact strokes
// sheet      mode                            ws_sheet's layout; pictures [2]
// svgFont    family                          the SVG font
// `call`: { font, routine, text, numbers: [7 whole numbers], mode, seeded, seed }.
'use strict';

importScripts('vecfont-wasm.js', 'common.js');

var module = null;
var pictures = [];

// The module draws through this; each picture is copied out of its memory for the reply.
var page = {
  show: function (target, pixels, width, height) {
    pictures.push({ target: target, width: width, height: height, pixels: pixels.slice() });
  },
};

function call(name, types, args) {
  return module.ccall(name, 'string', types, args);
}
function json(name, types, args) {
  return JSON.parse(call(name, types, args));
}

function makeFolders(path) {
  var parts = path.split('/').slice(1, -1);
  var folder = '';
  parts.forEach(function (part) {
    folder += '/' + part;
    if (!module.FS.analyzePath(folder).exists) module.FS.mkdir(folder);
  });
}

var textTypes = ['string', 'string', 'string', 'number', 'number', 'number', 'number'];
function textCall(name, c) {
  var numbers = new Int32Array(7);
  c.numbers.forEach(function (n, i) { numbers[i] = n; });
  var at = module._malloc(numbers.byteLength);
  module.HEAP32.set(numbers, at >> 2);
  try {
    return call(name, textTypes, [c.font, c.routine, c.text, at, c.mode, c.seeded ? 1 : 0, c.seed || 0]);
  } finally {
    module._free(at);
  }
}

var handlers = {
  // Loads the module once; later starts answer the same.
  start: async function () {
    if (!module) {
      module = await vecfontCommon.load(page);
      ['/session', '/session/src', '/session/user'].forEach(function (dir) { module.FS.mkdir(dir); });
      vecfontCommon.shipped.sources.forEach(function (name) {
        module.FS.writeFile('/session/src/' + name, module.FS.readFile('/fonts/' + name));
      });
    }
    var table = vecfontCommon.cp437Table(module);
    return { routines: json('ws_routines', [], []), cp437: table.toChar, shipped: vecfontCommon.shipped };
  },
  write: function (r) {
    makeFolders(r.path);
    module.FS.writeFile(r.path, r.bytes);
    return null;
  },
  read: function (r) { return module.FS.readFile(r.path).slice(); },
  open: function (r) { return json('ws_font_open', ['string', 'string'], [r.path, r.label]); },
  compile: function (r) {
    makeFolders(r.source);
    module.FS.writeFile(r.source, r.text);
    return json('ws_source_compile', ['string', 'string'], [r.source, r.vec]);
  },
  set: function (r) {
    module.ccall('ws_font_set', null, ['number', 'string'], [r.code, r.macro]);
    var problem = call('ws_font_save', ['string'], [r.save]);
    return problem || null;
  },
  save: function (r) { return call('ws_font_save', ['string'], [r.path]); },
  check: function () {
    module.ccall('ws_font_check', null, [], []);
    return null;
  },
  render: function (r) { return JSON.parse(textCall('ws_render', r.call)); },
  renderSvg: function (r) { return textCall('ws_render_svg', r.call); },
  typeset: function (r) {
    return json('ws_typeset', ['string', 'string', 'string'], [r.call.font, r.call.text, r.call.height]);
  },
  typesetSvg: function (r) {
    return call('ws_typeset_svg', ['string', 'string', 'string'], [r.call.font, r.call.text, r.call.height]);
  },
  draw: function (r) {
    return json('ws_draw', ['string', 'number', 'number', 'number', 'number', 'number'],
                [r.macro, r.mode, r.at ? 1 : 0, r.x || 0, r.y || 0, r.colour]);
  },
  glyph: function (r) { return json('ws_glyph', ['number'], [r.code]); },
  shapes: function (r) {
    return r.macros.map(function (macro) { return json('ws_macro_shape', ['string'], [macro]); });
  },
  sheet: function (r) { return json('ws_sheet', ['number'], [r.mode]); },
  svgFont: function (r) { return call('ws_font_svg', ['string'], [r.family]); },
};

self.onmessage = async function (event) {
  var request = event.data;
  pictures = [];
  var reply = { id: request.id };
  try {
    var handler = handlers[request.kind];
    if (!handler) throw new Error('no request \u2018' + request.kind + '\u2019');
    if (!module && request.kind !== 'start') throw new Error('the module is not loaded yet');
    reply.answer = await handler(request);
    reply.pictures = pictures;
  } catch (error) {
    reply.failure = String(error && error.message ? error.message : error);
  }
  var transfer = (reply.pictures || []).map(function (p) { return p.pixels.buffer; });
  if (reply.answer instanceof Uint8Array) transfer.push(reply.answer.buffer);
  self.postMessage(reply, transfer);
};
