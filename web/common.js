// What both pages share: loading the module with the shipped fonts in its file system, the
// code page 437 of the machine, and putting a picture into a canvas.
'use strict';

var vecfontCommon = (function () {
  var shipped = { fonts: [], sources: [] };

  // Loads the module and writes the shipped fonts (and their sources) to /fonts; their names
  // are then in `shipped`.
  async function load(page) {
    var list = await fetch('fonts/fonts.json');
    if (!list.ok) throw new Error('fonts/fonts.json: ' + list.status);
    var names = await list.json();
    shipped.fonts = names.fonts;
    shipped.sources = names.sources;
    var module = await createVecfont({ vecfontPage: page });
    module.vecfontPage = page;
    vecfontKeys.module = module;
    module.FS.mkdir('/fonts');
    names = shipped.fonts.concat(shipped.sources);
    var files = await Promise.all(names.map(async function (name) {
      var response = await fetch('fonts/' + name);
      if (!response.ok) throw new Error('fonts/' + name + ': ' + response.status);
      return new Uint8Array(await response.arrayBuffer());
    }));
    names.forEach(function (name, i) { module.FS.writeFile('/fonts/' + name, files[i]); });
    return module;
  }

  // The CP437 byte of every character the machine shows, for typed keys and texts.
  function cp437Table(module) {
    var toByte = new Map();
    var toChar = [];
    for (var b = 0; b < 256; ++b) {
      var ch = String.fromCodePoint(module.ccall('vecfont_cp437_unicode', 'number', ['number'], [b]));
      toChar.push(ch);
      if (!toByte.has(ch)) toByte.set(ch, b);
    }
    return { toByte: toByte, toChar: toChar };
  }

  // The RGBA pixels of a picture of palette indices with its palette (opaque RGBA words, R in
  // the low byte), written into `reuse` when it has the picture's size.
  function paletted(indices, colours, width, height, reuse) {
    var count = width * height;
    var words = reuse && reuse.length === count * 4 ? new Uint32Array(reuse.buffer, reuse.byteOffset, count)
                                                    : new Uint32Array(count);
    for (var i = 0; i < count; ++i) words[i] = colours[indices[i]];
    return new Uint8Array(words.buffer, words.byteOffset, count * 4);
  }

  // Puts RGBA pixels (a view of the module's memory) into a canvas, resizing it to the picture.
  function blit(canvas, pixels, width, height) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    var view = new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, pixels.length);
    var image = new ImageData(view, width, height);
    canvas.getContext('2d').putImageData(image, 0, 0);
  }

  // Offers a file to the user under `name`: a data URL as it is, else the bytes or text of
  // `data` as a file of `type`.
  function download(name, data, type) {
    var a = document.createElement('a');
    var isUrl = typeof data === 'string' && data.startsWith('data:');
    var url = isUrl ? data : URL.createObjectURL(new Blob([data], { type: type }));
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    if (!isUrl) setTimeout(function () { URL.revokeObjectURL(url); }, 1000);
  }

  return { load: load, cp437Table: cp437Table, paletted: paletted, blit: blit, download: download,
           shipped: shipped };
})();

// The keyboard of the demonstration: key scripts and the page's keys as the machine's bytes.
// `table` (vecfontCommon.cp437Table) and `module` are set once the module is loaded.
var vecfontKeys = (function () {
  // A key script as the native program's --keys reads it (the module's own parser): the bytes
  // of its keys, or null when it is refused; then `problem` says why.
  function parseKeys(text) {
    var answer = JSON.parse(vecfontKeys.module.ccall('vecfont_parse_keys', 'string', ['string'], [text]));
    vecfontKeys.problem = answer.problem || null;
    return answer.keys || null;
  }

  function modifierOrLock(key) {
    return ['Control', 'Shift', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock', 'NumLock',
            'ScrollLock', 'Fn', 'FnLock', 'Hyper', 'Super', 'ContextMenu', 'Dead',
            'Unidentified', 'Process', 'Compose'].indexOf(key) >= 0;
  }

  // The window's mapping: characters as their CP437 bytes ('?' for one CP437 lacks), Escape 27,
  // Return 13, Backspace 8, Tab 9, Ctrl+A..Z 1..26, other keys without a character 0.
  function keyByte(event) {
    var key = event.key;
    switch (key) {
      case 'Escape': return 27;
      case 'Enter': return 13;
      case 'Backspace': return 8;
      case 'Tab': return 9;
      case 'Delete': return 0;
    }
    if (event.ctrlKey && !event.altKey && /^[a-zA-Z]$/.test(key))
      return key.toLowerCase().charCodeAt(0) - 96;
    if (Array.from(key).length === 1) {
      if (event.altKey && !event.ctrlKey) return null;
      var b = key.codePointAt(0) < 128 ? key.codePointAt(0) : vecfontKeys.table.toByte.get(key);
      return b === undefined ? 63 : b;
    }
    if (modifierOrLock(key) || event.altKey) return null;
    return 0;
  }

  return { table: null, module: null, problem: null, parseKeys: parseKeys, keyByte: keyByte };
})();
