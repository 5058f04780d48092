// What both pages share: loading the module with the shipped fonts in its file system, the
// code page 437 of the machine, and putting a picture into a canvas.
'use strict';

var vecfontCommon = (function () {
  var shippedFonts = ['ASCII.VEC', 'OUTLINE.VEC', 'SMALL.VEC'];
  var shippedSources = ['ascii.glyphs', 'outline.glyphs', 'small.glyphs'];

  // Loads the module and writes the shipped fonts (and their sources) to /fonts.
  async function load(page) {
    var module = await createVecfont({ vecfontPage: page });
    module.vecfontPage = page;
    module.FS.mkdir('/fonts');
    var names = shippedFonts.concat(shippedSources);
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

  return { load: load, cp437Table: cp437Table, blit: blit, download: download,
           shippedFonts: shippedFonts, shippedSources: shippedSources };
})();
