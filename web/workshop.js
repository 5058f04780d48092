// The font workshop: sets a text with a toolbox routine in a shipped or opened font, runs a
// macro line through DRAW, and edits glyphs with the sheet, a large view and the checks, all
// in the module loaded into this page.
'use strict';

(function () {
  var $ = function (id) { return document.getElementById(id); };
  var module = null;
  var table = null;

  // What scripts and tests read: the time of the last text redraw (ms) and the last answers.
  var state = window.workshop = { ready: false, renderMs: null, text: null, macro: null, glyph: null,
                                  problem: null, redraw: null, editor: null };

  // The text routines as the module tables them: name -> the names of their numbers.
  var routines = {};
  var defaults = [100, 100, 8, 14, 0, 0];
  var numberInputs = [];
  for (var i = 0; i < 6; ++i) {
    var label = document.createElement('label');
    var name = document.createElement('span');
    var input = document.createElement('input');
    input.type = 'number';
    input.min = -32768;
    input.max = 32767;
    input.value = defaults[i];
    input.id = 'n' + i;
    label.append(name, input);
    $('numbers').append(label);
    numberInputs.push({ label: label, name: name, input: input });
  }

  var canvases = [$('text-picture'), $('macro-picture'), $('sheet')];
  var page = {
    show: function (target, pixels, width, height) {
      vecfontCommon.blit(canvases[target], pixels, width, height);
      fitPictures();
    },
  };

  function call(name, types, args) {
    return module.ccall(name, 'string', types, args);
  }
  function json(name, types, args) {
    return JSON.parse(call(name, types, args));
  }

  // The names the page gives its files in the module's memory, as the user knows them.
  function userNames(text) {
    return text.split('/session/user/opened.VEC').join(opened ? opened.name : 'opened.VEC')
      .split(sessionFont).join(font.name)
      .split('/session/compiled.VEC').join(font.name)
      .split('/session/src/').join('')
      .split('/fonts/').join('');
  }

  // "error N: MESSAGE" and its place as the tool prints them (`place`: what `vecfont draw` adds
  // for a macro), then the statement it stopped in and, for a macro, a mark under the byte.
  function describeError(error, macro, place) {
    // Number 0: a font that cannot be read, its message the whole line.
    if (error.number === 0) return userNames(error.message);
    var first = 'error ' + error.number + ': ' + error.message;
    if (macro === undefined && error.detail) first += ' (' + userNames(error.detail) + ')';
    if (place) first += place;
    var lines = [first];
    if (error.where) lines.push('  in ' + error.where);
    if (macro !== undefined && error.position > 0 && error.position <= macro.length)
      lines.push('  ' + macro, '  ' + ' '.repeat(error.position - 1) + '^');
    return lines.join('\n');
  }

  function setOutput(element, text, error) {
    element.textContent = '';
    if (text) element.append(text);
    if (error) {
      var span = document.createElement('span');
      span.className = 'error';
      span.textContent = (text ? '\n' : '') + error;
      element.append(span);
    }
  }

  // ---- the font: the one open in the editor is also the one the text is set in ----

  var sessionFont = '/session/font.VEC';
  var font = { name: 'ASCII.VEC', source: null, sourceName: null, lines: [], sourceLines: null };

  function saveSessionFont() {
    var problem = call('ws_font_save', ['string'], [sessionFont]);
    if (problem) state.problem = problem;
  }

  // Opens a .VEC file of the memory file system in the editor.
  function openVec(path, name) {
    var answer = json('ws_font_open', ['string'], [path]);
    if (answer.problem) {
      setOutput($('glyph-check'), '', answer.problem);
      return false;
    }
    font.name = name;
    font.lines = answer.lines;
    // The text is set from the file itself until a glyph is edited, so that a file LOADFONT
    // takes differently from its lines (too many of them) is taken as the tool takes it.
    font.renderPath = path;
    saveSessionFont();
    $('font-name').textContent = name;
    return true;
  }

  // Compiles the source text; on success the result becomes the open font.
  function compileSource() {
    module.FS.writeFile('/session/src/' + font.sourceFile, $('source-text').value);
    var answer = json('ws_source_compile', ['string', 'string'],
                      ['/session/src/' + font.sourceFile, '/session/compiled.VEC']);
    if (answer.error) {
      setOutput($('source-out'), '', answer.error.replace('/session/src/', ''));
      return false;
    }
    setOutput($('source-out'), 'compiled', '');
    font.sourceLines = answer.lines;
    return openVec('/session/compiled.VEC', font.sourceName.replace(/\.glyphs$/i, '') + '.VEC');
  }

  function useSource(name, text) {
    font.source = true;
    font.sourceName = name;
    font.sourceFile = name === 'opened.glyphs' ? name : name.toLowerCase();
    $('source-text').value = text;
    $('source-area').hidden = false;
    $('save-source').hidden = false;
    $('glyph-macro').readOnly = true;
    return compileSource();
  }

  function useVec(path, name) {
    font.source = false;
    font.sourceName = null;
    font.sourceLines = null;
    $('source-area').hidden = true;
    $('save-source').hidden = true;
    $('glyph-macro').readOnly = false;
    return openVec(path, name);
  }

  // Where the open font came from (a value of the font list), and whether it was edited since.
  var fontChoice = null;

  // Whether the open font's edits may go: asks when there are any.
  function mayDropEdits() {
    return !font.edited || window.confirm('The edits of ' + font.name + ' are not saved. Open another font and lose them?');
  }

  // `asked`: the user already agreed to lose the edits.
  function chooseFont(asked) {
    if (asked !== true && !mayDropEdits()) {
      $('font').value = fontChoice;
      return;
    }
    var choice = $('font').value;
    fontChoice = choice;
    font.edited = false;
    editor.reset();
    if (choice.startsWith('shipped:')) {
      var name = choice.slice(8);
      if (/\.glyphs$/.test(name))
        useSource(name, new TextDecoder().decode(module.FS.readFile('/fonts/' + name)));
      else useVec('/fonts/' + name, name);
    } else if (choice === 'opened') {
      if (opened.source) useSource(opened.name, opened.text);
      else useVec('/session/user/opened.VEC', opened.name);
    }
    refreshAll();
  }

  // A font from the user's disk: kept under a fixed name in the memory file system, so its
  // own name only labels it.
  var opened = null;
  async function openFromDisk(file) {
    if (!mayDropEdits()) return;
    var bytes = new Uint8Array(await file.arrayBuffer());
    var source = /\.glyphs$/i.test(file.name);
    opened = { name: file.name, source: source };
    if (source) opened.text = new TextDecoder().decode(bytes);
    else module.FS.writeFile('/session/user/opened.VEC', bytes);
    var option = $('font').querySelector('option[value=opened]');
    if (!option) {
      option = document.createElement('option');
      option.value = 'opened';
      $('font').append(option);
    }
    option.textContent = file.name + ' (opened)';
    $('font').value = 'opened';
    chooseFont(true);
  }

  // ---- setting the text ----

  function showRoutine() {
    var names = routines[$('routine').value];
    numberInputs.forEach(function (n, i) {
      n.label.hidden = i >= names.length;
      n.name.textContent = names[i] || '';
    });
  }

  // The text's call as the entry points take it: font, routine, text, numbers (in the module's
  // memory, freed by the caller), mode, seeded, seed.
  function textCall() {
    var routine = $('routine').value;
    var count = routines[routine].length;
    var numbers = new Int32Array(7);
    for (var i = 0; i < count; ++i) {
      var v = Math.trunc(Number(numberInputs[i].input.value));
      numbers[i] = Number.isFinite(v) ? Math.max(-32768, Math.min(32767, v)) : 0;
    }
    var seedText = $('seed').value.trim();
    var seed = Number(seedText);
    var seeded = seedText !== '' && Number.isFinite(seed);
    var at = module._malloc(numbers.byteLength);
    module.HEAP32.set(numbers, at >> 2);
    return [font.renderPath, routine, $('text').value, at, Number($('mode').value), seeded ? 1 : 0,
            seeded ? seed : 0];
  }
  var textCallTypes = ['string', 'string', 'string', 'number', 'number', 'number', 'number'];

  function renderText() {
    var args = textCall();
    var started = performance.now();
    var answer;
    try {
      answer = json('ws_render', textCallTypes, args);
    } finally {
      module._free(args[3]);
    }
    state.renderMs = performance.now() - started;
    state.text = answer;
    var lines = [];
    if (answer.called) {
      lines.push('args ' + answer.args.join(' '));
      lines.push('pen ' + answer.pen.join(' '));
    }
    answer.warnings.forEach(function (warning) { lines.push('warning: ' + warning); });
    var console = answer.console.replace(/^[\r\n]+/, '').trimEnd();
    if (console) lines.push(console);
    if (answer.exitCode && !answer.error) lines.push('the program ended with exit code ' + answer.exitCode);
    setOutput($('text-out'), lines.join('\n'), answer.error ? describeError(answer.error) : '');
    $('timing').textContent = 'drawn in ' + state.renderMs.toFixed(1) + ' ms';
  }

  // ---- the macro line ----

  function renderMacro() {
    var macro = $('macro-text').value;
    var atText = $('macro-at').value.trim();
    var point = /^(-?\d+),(-?\d+)$/.exec(atText);
    var mode = Number($('macro-mode').value);
    var colour = Math.trunc(Number($('macro-colour').value)) || 0;
    if (atText && !point) {
      setOutput($('macro-out'), '', 'At wants X,Y (whole numbers), not \u2018' + atText + '\u2019');
      return;
    }
    var answer = json('ws_draw', ['string', 'number', 'number', 'number', 'number', 'number'],
                      [macro, mode, point ? 1 : 0, point ? Number(point[1]) : 0, point ? Number(point[2]) : 0,
                       Math.max(-32768, Math.min(32767, colour))]);
    state.macro = answer;
    setOutput($('macro-out'), answer.pen ? 'pen ' + answer.pen.join(' ') : '',
              answer.error ? describeError(answer.error, macro, answer.place) : '');
    drawPath(answer);
  }

  // Over the picture: the ends of the lines the macro drew, its blind moves dashed, and the
  // pen where it ends as a cross.
  function drawPath(answer) {
    var picture = $('macro-picture');
    var overlay = $('macro-overlay');
    overlay.width = picture.width * 2;
    overlay.height = picture.height * 2;
    var g = overlay.getContext('2d');
    g.clearRect(0, 0, overlay.width, overlay.height);
    if (!$('macro-path').checked || !answer.pen) return;
    g.save();
    g.scale(2, 2);
    g.translate(0.5, 0.5);
    // The ends of the lines drawn (the lines themselves are in the picture).
    g.fillStyle = 'rgba(255, 80, 200, 0.9)';
    answer.segments.forEach(function (s) {
      g.fillRect(s[0] - 0.75, s[1] - 0.75, 1.5, 1.5);
      g.fillRect(s[2] - 0.75, s[3] - 0.75, 1.5, 1.5);
    });
    // The pen's blind moves, from the pen before to the pen after.
    if (answer.path) {
      g.strokeStyle = 'rgba(255, 220, 80, 0.95)';
      g.fillStyle = 'rgba(255, 220, 80, 0.95)';
      g.setLineDash([2, 2]);
      for (var i = 1; i < answer.path.length; ++i) {
        var from = answer.path[i - 1], to = answer.path[i];
        if (!to[2]) continue;
        g.beginPath();
        g.moveTo(from[0], from[1]);
        g.lineTo(to[0], to[1]);
        g.stroke();
      }
      g.setLineDash([]);
    }
    // The pen is reported relative to the viewport, which is the whole screen here.
    var x = answer.pen[0], y = answer.pen[1];
    g.strokeStyle = 'rgba(80, 255, 120, 0.95)';
    g.beginPath();
    g.moveTo(x - 4, y);
    g.lineTo(x + 4, y);
    g.moveTo(x, y - 4);
    g.lineTo(x, y + 4);
    g.stroke();
    g.restore();
  }

  // ---- glyphs: the sheet, the large view and the editor ----

  var sheetLayout = null;
  var code = 65;

  function drawSheet() {
    sheetLayout = json('ws_sheet', ['number'], [12]);
  }

  function pickFromSheet(event) {
    if (!sheetLayout) return;
    var canvas = $('sheet');
    var px = (event.offsetX * canvas.width) / canvas.clientWidth;
    var py = (event.offsetY * canvas.height) / canvas.clientHeight;
    var column = Math.floor((px - sheetLayout.left) / sheetLayout.pitchX);
    var row = Math.floor((py - sheetLayout.top) / sheetLayout.pitchY);
    if (column < 0 || column > 31 || row < 0 || row > 7) return;
    selectGlyph(row * 32 + column);
  }

  function selectGlyph(newCode) {
    code = Math.max(0, Math.min(255, newCode | 0));
    $('glyph-code').value = code;
    showGlyph(true);
    if (font.source && font.sourceLines && font.sourceLines[code]) selectSourceLine(font.sourceLines[code]);
  }

  function selectSourceLine(line) {
    var area = $('source-text');
    var text = area.value;
    var start = 0;
    for (var n = 1; n < line && start >= 0; ++n) start = text.indexOf('\n', start) + 1;
    if (start < 0) return;
    var end = text.indexOf('\n', start);
    if (end < 0) end = text.length;
    area.focus({ preventScroll: true });
    area.setSelectionRange(start, end);
    var lineHeight = parseFloat(getComputedStyle(area).lineHeight) || 16;
    area.scrollTop = Math.max(0, (line - 4) * lineHeight);
  }

  function showGlyph(fillEditor) {
    var glyph = json('ws_glyph', ['number'], [code]);
    state.glyph = glyph;
    editor.show(code, glyph, font.source ? 'the font is a source, whose lines are edited below' : null);
    $('glyph-char').textContent = code > 32 ? '\u2018' + table.toChar[code] + '\u2019' : '';
    if (fillEditor) $('glyph-macro').value = glyph.macro;
    var lines = [glyph.check || (glyph.macro.trim() ? '' : 'empty')];
    setOutput($('glyph-check'), lines.join('\n'), glyph.drawError ? describeError(glyph.drawError) : '');
    drawGlyphView(glyph);
  }

  // The glyph on its unit grid at size 4 (one unit a pixel): the start (green) and end (red)
  // of the pen, the advance, the box of the pixels it sets and the lines it draws.
  function drawGlyphView(glyph) {
    var canvas = $('glyph-view');
    var g = canvas.getContext('2d');
    var advance = glyph.advance ? glyph.advance[0] : 0;
    var endY = glyph.advance ? glyph.advance[1] : 0;
    var box = glyph.bbox || [0, 0, 0, 0];
    var minX = Math.min(0, box[0], advance) - 1, maxX = Math.max(6, box[2], advance) + 2;
    var minY = Math.min(0, box[1], endY) - 1, maxY = Math.max(10, box[3], endY) + 2;
    glyph.segments.forEach(function (s) {
      minX = Math.min(minX, s[0] - 1, s[2] - 1);
      maxX = Math.max(maxX, s[0] + 2, s[2] + 2);
      minY = Math.min(minY, s[1] - 1, s[3] - 1);
      maxY = Math.max(maxY, s[1] + 2, s[3] + 2);
    });
    if (glyph.shape && !glyph.fixed) {
      // Room around the glyph for the mouse to add points.
      minX -= 2, maxX += 2, minY -= 2, maxY += 2;
    }
    var unit = Math.max(2, Math.floor(Math.min(canvas.width / (maxX - minX), canvas.height / (maxY - minY))));
    var ox = Math.floor((canvas.width - unit * (maxX - minX)) / 2) - minX * unit;
    var oy = Math.floor((canvas.height - unit * (maxY - minY)) / 2) - minY * unit;
    var frame = editor.frame();
    if (frame) {
      unit = frame.unit, ox = frame.ox, oy = frame.oy;
      minX = frame.minX, maxX = frame.maxX, minY = frame.minY, maxY = frame.maxY;
    }
    var X = function (x) { return ox + (x + 0.5) * unit; };
    var Y = function (y) { return oy + (y + 0.5) * unit; };
    g.fillStyle = '#000';
    g.fillRect(0, 0, canvas.width, canvas.height);
    g.lineWidth = 1;
    for (var x = minX; x <= maxX; ++x) {
      g.strokeStyle = x === 0 ? '#3a5a5a' : '#1c1f26';
      g.beginPath();
      g.moveTo(ox + x * unit + 0.5, 0);
      g.lineTo(ox + x * unit + 0.5, canvas.height);
      g.stroke();
    }
    for (var y = minY; y <= maxY; ++y) {
      g.strokeStyle = y === 0 ? '#3a5a5a' : '#1c1f26';
      g.beginPath();
      g.moveTo(0, oy + y * unit + 0.5);
      g.lineTo(canvas.width, oy + y * unit + 0.5);
      g.stroke();
    }
    if (glyph.bbox) {
      g.strokeStyle = '#c8a040';
      g.setLineDash([4, 3]);
      g.strokeRect(ox + box[0] * unit + 0.5, oy + box[1] * unit + 0.5,
                   (box[2] - box[0] + 1) * unit, (box[3] - box[1] + 1) * unit);
      g.setLineDash([]);
    }
    if (glyph.advance) {
      g.strokeStyle = '#6070a0';
      g.beginPath();
      g.moveTo(X(advance), 0);
      g.lineTo(X(advance), canvas.height);
      g.stroke();
    }
    g.strokeStyle = '#f0f0f0';
    g.fillStyle = '#f0f0f0';
    g.lineWidth = Math.max(2, unit / 4);
    g.lineCap = 'round';
    glyph.segments.forEach(function (s) {
      g.beginPath();
      g.moveTo(X(s[0]), Y(s[1]));
      g.lineTo(X(s[2]), Y(s[3]));
      g.stroke();
    });
    var dot = function (x, y, colour) {
      g.fillStyle = colour;
      g.beginPath();
      g.arc(X(x), Y(y), Math.max(3, unit / 3), 0, 2 * Math.PI);
      g.fill();
    };
    dot(0, 0, '#40e070');
    if (glyph.advance) dot(advance, endY, '#ff5050');
    editor.drawOver(g, { unit: unit, ox: ox, oy: oy, minX: minX, maxX: maxX, minY: minY, maxY: maxY });
    g.fillStyle = '#9aa0ac';
    g.font = '12px sans-serif';
    g.fillText('code ' + glyph.code + (glyph.advance ? '  advance ' + glyph.advance.join(',') : '') +
               (glyph.bbox ? '  box ' + box.join(',') : ''), 6, canvas.height - 8);
  }

  function editMacro() {
    if (font.source) return;
    module.ccall('ws_font_set', null, ['number', 'string'], [code, $('glyph-macro').value]);
    font.edited = true;
    saveSessionFont();
    font.renderPath = sessionFont;
    refreshAfterEdit();
  }

  function editSource() {
    font.edited = true;
    if (compileSource()) refreshAfterEdit();
  }

  // After an edit the text and the glyph follow at once; the sheet once typing pauses.
  var sheetTimer = 0;
  function refreshAfterEdit() {
    var started = performance.now();
    renderText();
    showGlyph(font.source);
    clearTimeout(sheetTimer);
    sheetTimer = setTimeout(function () {
      if (!font.source) module.ccall('ws_font_check', null, [], []);
      drawSheet();
    }, 120);
    state.redraw = performance.now() - started;
  }

  function refreshAll() {
    renderText();
    drawSheet();
    showGlyph(true);
  }

  function saveVec() {
    if (!font.source) font.edited = false;
    vecfontCommon.download(font.name.replace(/[^\w.-]/g, '_'), module.FS.readFile(sessionFont), 'application/octet-stream');
  }
  function saveSource() {
    font.edited = false;
    vecfontCommon.download(font.sourceName.replace(/[^\w.-]/g, '_'), $('source-text').value, 'text/plain');
  }

  function saveSvgFont() {
    var family = font.name.replace(/\.[^.]*$/, '');
    var svg = call('ws_font_svg', ['string'], [family]);
    vecfontCommon.download(family.replace(/[^\w.-]/g, '_') + '.svg', svg, 'image/svg+xml');
  }

  function exportPng() {
    vecfontCommon.download('vecfont-text.png', $('text-picture').toDataURL('image/png'));
  }

  // The same call drawn again with its lines kept: the SVG `vecfont render -o FILE.svg` writes.
  function exportSvg() {
    var args = textCall();
    var svg;
    try {
      svg = call('ws_render_svg', textCallTypes, args);
    } finally {
      module._free(args[3]);
    }
    vecfontCommon.download('vecfont-text.svg', svg, 'image/svg+xml');
  }

  // The mouse editor of the glyph's view; its edits go through the macro box as typing does.
  var editor = new vecfontGlyphEditor.Editor({
    canvas: $('glyph-view'),
    status: $('glyph-edit-status'),
    buttons: { undo: $('glyph-undo'), redo: $('glyph-redo'), deletePoint: $('glyph-delete-point'),
               deleteStroke: $('glyph-delete-stroke') },
    apply: function (glyphCode, macro) {
      if (glyphCode !== code) selectGlyph(glyphCode);
      $('glyph-macro').value = macro;
      editMacro();
    },
    redraw: function () { if (state.glyph) drawGlyphView(state.glyph); },
  });
  state.editor = editor;
  // Any macro's exact strokes, as the editor takes a glyph's.
  state.macroShape = function (macro) { return json('ws_macro_shape', ['string'], [macro]); };

  // The pictures at whole-number scales of their pixels on the screen's own pixels, so that no
  // line of one pixel is lost to a scale below 1: the largest that fits the column (up to 960
  // CSS pixels wide), at least 1 (a narrower column scrolls). A zoomed page or a screen of
  // more or fewer pixels to the CSS pixel gets the scale in its own pixels.
  function fitPictures() {
    var ratio = window.devicePixelRatio || 1;
    document.querySelectorAll('.picture').forEach(function (box) {
      var pictures = box.querySelectorAll('canvas');
      var first = pictures[0];
      var room = Math.min(box.clientWidth, Math.max(960, first.width / ratio));
      var scale = Math.max(1, Math.floor((room * ratio) / first.width));
      pictures.forEach(function (canvas) {
        canvas.style.width = (scale * first.width) / ratio + 'px';
        canvas.style.height = (scale * first.height) / ratio + 'px';
      });
    });
  }

  // ---- wiring ----

  function start(loaded) {
    module = loaded;
    table = vecfontCommon.cp437Table(module);
    json('ws_routines', [], []).forEach(function (routine) {
      routines[routine.name] = routine.numbers;
      var option = document.createElement('option');
      option.value = routine.name;
      option.textContent = routine.name.toUpperCase();
      option.title = routine.help;
      $('routine').append(option);
    });
    ['/session', '/session/src', '/session/user'].forEach(function (dir) { module.FS.mkdir(dir); });
    vecfontCommon.shipped.sources.forEach(function (name) {
      module.FS.writeFile('/session/src/' + name, module.FS.readFile('/fonts/' + name));
    });
    vecfontCommon.shipped.fonts.concat(vecfontCommon.shipped.sources).forEach(function (name) {
      var option = document.createElement('option');
      option.value = 'shipped:' + name;
      option.textContent = /\.glyphs$/.test(name) ? name + ' (source)' : name;
      $('font').append(option);
    });
    showRoutine();
    fitPictures();
    $('font').addEventListener('change', chooseFont);
    window.addEventListener('beforeunload', function (event) {
      if (font.edited) event.preventDefault();
    });
    window.addEventListener('resize', fitPictures);
    $('open-button').addEventListener('click', function () { $('open').click(); });
    $('open').addEventListener('change', function () {
      if ($('open').files[0]) openFromDisk($('open').files[0]);
      $('open').value = '';
    });
    $('routine').addEventListener('change', function () { showRoutine(); renderText(); });
    ['mode', 'seed', 'text'].forEach(function (id) { $(id).addEventListener('input', renderText); });
    numberInputs.forEach(function (n) { n.input.addEventListener('input', renderText); });
    ['macro-text', 'macro-at', 'macro-colour', 'macro-mode', 'macro-path'].forEach(function (id) {
      $(id).addEventListener('input', renderMacro);
    });
    $('sheet').addEventListener('click', pickFromSheet);
    $('glyph-code').addEventListener('input', function () { selectGlyph(Number($('glyph-code').value)); });
    $('glyph-macro').addEventListener('input', function () {
      editor.typed(code, state.glyph ? state.glyph.macro : '', $('glyph-macro').value);
      editMacro();
    });
    $('source-text').addEventListener('input', editSource);
    $('save-vec').addEventListener('click', saveVec);
    $('save-source').addEventListener('click', saveSource);
    $('save-svg').addEventListener('click', saveSvgFont);
    $('export-png').addEventListener('click', exportPng);
    $('export-svg').addEventListener('click', exportSvg);
    useVec('/fonts/ASCII.VEC', 'ASCII.VEC');
    fontChoice = $('font').value;
    refreshAll();
    renderMacro();
    state.ready = true;
  }

  vecfontCommon.load(page).then(start).catch(function (error) {
    state.problem = String(error);
    setOutput($('text-out'), '', 'The page could not start: ' + error);
  });
})();
