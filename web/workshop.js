// The font workshop: sets a text with a toolbox routine in a shipped or opened font, runs a
// macro line through DRAW, and edits glyphs with the sheet, a large view and the checks, all
// in the module, which runs in a worker (workshop_worker.js) so that the page always answers.
'use strict';

(function () {
  var $ = function (id) { return document.getElementById(id); };
  var table = null;

  // What scripts and tests read: the time of the last text redraw (ms), the last answers, how
  // many times the worker was started afresh, and idle(): nothing asked or due is left.
  var state = window.workshop = {
    ready: false, renderMs: null, text: null, macro: null, glyph: null, problem: null, editor: null,
    budgetMs: 1500, restarts: 0, pending: 0, working: 0, sheetDue: false,
    idle: function () { return state.pending === 0 && state.working === 0 && !state.sheetDue; },
  };

  // Counts a page operation that awaits more than requests (reading a file) while it runs.
  function track(promise) {
    state.working += 1;
    return promise.finally(function () { state.working -= 1; });
  }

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

  // ---- the module in its worker ----
  //
  // workshop.request(kind, fields, options) posts one request (workshop_worker.js lists them)
  // and resolves to { answer } once it is answered, { superseded: true } when a newer request
  // of the same `options.key` replaced it in the queue, { overBudget: MESSAGE } when it ran
  // over its time budget, or { failure: MESSAGE }. Requests run one at a time in the order
  // sent. Pictures the call drew are in their canvases before it resolves. `options.describe`
  // names what ran over ("glyph 'A' (65)"); `options.budget` is in milliseconds, else
  // workshop.budgetMs.
  var worker = null;
  var queue = [];
  var running = null;
  var nextId = 1;
  var restoring = null;  // the requests that bring a fresh worker to where the last one was

  function request(kind, fields, options) {
    options = options || {};
    return new Promise(function (resolve) {
      var item = { kind: kind, fields: fields || {}, key: options.key, resolve: resolve,
                   describe: options.describe, budget: options.budget || state.budgetMs };
      if (item.key !== undefined) {
        queue = queue.filter(function (queued) {
          if (queued.key !== item.key) return true;
          queued.resolve({ superseded: true });
          return false;
        });
      }
      queue.push(item);
      state.pending = queue.length + (running ? 1 : 0);
      pump();
    });
  }

  function pump() {
    state.pending = queue.length + (running ? 1 : 0);
    if (running || !queue.length) return;
    if (!worker) startWorker();
    running = queue.shift();
    running.id = nextId++;
    var message = Object.assign({ id: running.id, kind: running.kind }, running.fields);
    running.timer = setTimeout(overBudget, running.budget);
    worker.postMessage(message);
  }

  function answered(event) {
    var reply = event.data;
    if (!running || reply.id !== running.id) return;
    var done = running;
    clearTimeout(done.timer);
    running = null;
    (reply.pictures || []).forEach(function (p) {
      vecfontCommon.blit(canvases[p.target], p.pixels, p.width, p.height);
    });
    if (reply.pictures && reply.pictures.length) fitPictures();
    done.resolve(reply.failure !== undefined ? { failure: reply.failure } : { answer: reply.answer });
    pump();
  }

  // The request in progress ran over its budget: the worker is ended with it, and a fresh one
  // is brought back to the font in use and its edits before the queue goes on.
  function overBudget() {
    var done = running;
    running = null;
    worker.terminate();
    worker = null;
    var what = done.describe ? done.describe() : 'the request';
    done.resolve({ overBudget: what + ' ran over the time budget (' + (done.budget / 1000) + ' s); not drawn' });
    state.restarts += 1;
    if (done.restore) {
      // Never again round: the fresh worker starts without the font.
      queue = queue.filter(function (item) { return !item.restore; });
      showFontProblem('the font in use could not be read again; choose a font');
    } else if (restoring) queue = restoring().concat(queue);
    pump();
  }

  function startWorker() {
    worker = new Worker('workshop_worker.js');
    worker.onmessage = answered;
    worker.onerror = function (event) {
      state.problem = 'the worker failed: ' + (event.message || 'no message');
    };
    queue.unshift({ kind: 'start', fields: {}, budget: 120000, resolve: function (reply) {
      if (reply.failure || reply.overBudget) state.problem = reply.failure || reply.overBudget;
    } });
  }

  // A request of the restore list: its answer is the last worker's, known already. Reading and
  // compiling a font that was read before takes no drawing, so its budget is a wide one.
  function replay(kind, fields) {
    return { kind: kind, fields: fields, budget: 15000, restore: true, resolve: function () {} };
  }

  state.request = request;

  // The names the page gives its files in the module's memory, as the user knows them.
  function userNames(text) {
    if (opened) text = text.split(opened.path).join(opened.name);
    return text.split(sessionFont).join(font.name)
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

  // What a reply that brought no answer says, for the output it belongs to; null for an answer.
  function unanswered(reply) {
    if (reply.overBudget) return reply.overBudget;
    if (reply.failure !== undefined) return 'the module failed: ' + reply.failure;
    return null;
  }

  // ---- the font: the one open in the editor is also the one the text is set in ----

  var sessionFont = '/session/font.VEC';
  // name: the label of the font in use (the file's own name); choice: its selector's value;
  // edits: the glyphs changed since it was opened (code -> macro), replayed into a fresh worker.
  var font = { name: 'ASCII.VEC', choice: 'shipped:ASCII.VEC', source: null, sourceName: null,
               sourceFile: null, lines: [], sourceLines: null, renderPath: '/fonts/ASCII.VEC',
               openPath: '/fonts/ASCII.VEC', edits: new Map() };

  // The requests that bring a fresh worker to the font in use: the opened file and the source
  // text written again, the font opened, its edits applied.
  restoring = function () {
    var list = [];
    if (opened && !opened.source) list.push(replay('write', { path: opened.path, bytes: opened.bytes }));
    if (font.source) {
      list.push(replay('compile', { source: '/session/src/' + font.sourceFile, text: font.sourceText,
                                    vec: '/session/compiled.VEC' }));
    }
    list.push(replay('open', { path: font.openPath, label: font.name }));
    list.push(replay('save', { path: sessionFont }));
    font.edits.forEach(function (macro, code) {
      list.push(replay('set', { code: code, macro: macro, save: sessionFont }));
    });
    return list;
  };

  function showFontProblem(problem) {
    setOutput($('font-out'), '', problem ? userNames(problem) : '');
  }

  // Opens a font file of the memory file system in the editor, labelled `name`; answers
  // whether it could be read (if not, the font in use stays and the reason is shown).
  async function openFont(path, name) {
    var reply = await request('open', { path: path, label: name });
    var problem = unanswered(reply) || (reply.answer && reply.answer.problem);
    if (problem) {
      showFontProblem(problem);
      return false;
    }
    showFontProblem('');
    font.name = name;
    font.lines = reply.answer.lines;
    font.openPath = path;
    font.edits = new Map();
    // The text is set from the file itself until a glyph is edited, so that a file LOADFONT
    // takes differently from its lines (too many of them) is taken as the tool takes it.
    font.renderPath = path;
    request('save', { path: sessionFont }).then(function (saved) {
      if (saved.answer) state.problem = saved.answer;
    });
    $('font-name').textContent = name;
    return true;
  }

  // Compiles the source text; on success the result becomes the open font. Its errors go
  // below the source being edited, or, for a font being put in use (`switching`), where the
  // font's problems go.
  async function compileSource(sourceFile, sourceName, text, switching) {
    var reply = await request('compile', { source: '/session/src/' + sourceFile, text: text,
                                           vec: '/session/compiled.VEC' }, { key: 'compile' });
    if (reply.superseded) return false;
    var problem = unanswered(reply) || (reply.answer && reply.answer.error);
    if (problem) {
      problem = problem.split('/session/src/').join('');
      if (switching) showFontProblem(problem);
      else setOutput($('source-out'), '', problem);
      return false;
    }
    setOutput($('source-out'), 'compiled', '');
    if (!(await openFont('/session/compiled.VEC', sourceName))) return false;
    font.sourceLines = reply.answer.lines;
    font.sourceText = text;
    return true;
  }

  function showSourceMode(source) {
    $('source-area').hidden = !source;
    $('save-source').hidden = !source;
    $('glyph-macro').readOnly = source;
  }

  // A source is compiled from a file of its own name, so that its messages name it.
  async function useSource(name, text) {
    var file = name.replace(/[\/\\]/g, '_');
    if (!(await compileSource(file, name, text, true))) return false;
    font.source = true;
    font.sourceName = name;
    font.sourceFile = file;
    $('source-text').value = text;
    showSourceMode(true);
    return true;
  }

  async function useVec(path, name) {
    if (!(await openFont(path, name))) return false;
    font.source = false;
    font.sourceName = null;
    font.sourceLines = null;
    showSourceMode(false);
    return true;
  }

  // Whether the open font's edits may go: asks when there are any.
  function mayDropEdits() {
    return !font.edited || window.confirm('The edits of ' + font.name + ' are not saved. Open another font and lose them?');
  }

  // Puts the font of the selector in use; one that cannot be read leaves the font in use, and
  // the selector goes back to it. `asked`: the user already agreed to lose the edits.
  async function chooseFont(asked) {
    if (asked !== true && !mayDropEdits()) {
      $('font').value = font.choice;
      return;
    }
    var choice = $('font').value;
    var ok = false;
    if (choice.startsWith('shipped:')) {
      var name = choice.slice(8);
      if (/\.glyphs$/.test(name)) {
        var read = await request('read', { path: '/fonts/' + name });
        if (read.answer) ok = await useSource(name, new TextDecoder().decode(read.answer));
      } else ok = await useVec('/fonts/' + name, name);
    } else if (choice === 'opened' && opened) {
      if (opened.source) ok = await useSource(opened.name, opened.text);
      else ok = await useVec(opened.path, opened.name);
    }
    if (!ok) {
      $('font').value = font.choice;
      return;
    }
    font.choice = choice;
    fontChanged();
    refreshAll();
  }

  // A font put in use has no edits.
  function fontChanged() {
    font.edited = false;
    editor.reset();
  }

  // A font from the user's disk: kept under a fixed name in the memory file system, so its
  // own name only labels it. `opened` is the last one read.
  var opened = null;
  // The largest font file the font kit reads, in bytes; a larger one is not even read in.
  var maxFontBytes = 16 << 20;

  async function openFromDisk(file) {
    if (!mayDropEdits()) return;
    if (file.size > maxFontBytes) {
      showFontProblem(file.name + ': is larger than ' + maxFontBytes + ' bytes');
      $('font').value = font.choice;
      return;
    }
    var bytes = new Uint8Array(await file.arrayBuffer());
    var source = /\.glyphs$/i.test(file.name);
    var extension = (/\.[A-Za-z0-9]{1,8}$/.exec(file.name) || ['.font'])[0];
    var candidate = { name: file.name, source: source, path: '/session/user/opened' + extension };
    if (source) candidate.text = new TextDecoder().decode(bytes);
    else {
      candidate.bytes = bytes;
      await request('write', { path: candidate.path, bytes: bytes });
    }
    var before = opened;
    opened = candidate;
    var ok = source ? await useSource(candidate.name, candidate.text)
                    : await useVec(candidate.path, candidate.name);
    if (!ok) {
      // The file stays out of the selector; the font in use, and what was opened before, stay.
      opened = before;
      if (before && !before.source) request('write', { path: before.path, bytes: before.bytes });
      $('font').value = font.choice;
      return;
    }
    var option = $('font').querySelector('option[value=opened]');
    if (!option) {
      option = document.createElement('option');
      option.value = 'opened';
      $('font').append(option);
    }
    option.textContent = file.name + ' (opened)';
    $('font').value = 'opened';
    font.choice = 'opened';
    fontChanged();
    refreshAll();
  }

  // ---- setting the text ----

  // The typeset view: the text set as `vecfont text` sets it, at a cap height; the routines
  // show the pixels their calls draw.
  function typesetShown() {
    return $('routine').value === 'typeset';
  }

  function showRoutine() {
    $('set').className = typesetShown() ? 'typeset-text' : 'basic-text';
    if (typesetShown()) return;
    var names = routines[$('routine').value];
    numberInputs.forEach(function (n, i) {
      n.label.hidden = i >= names.length;
      n.name.textContent = names[i] || '';
    });
  }

  // The text's call as the worker takes it (workshop_worker.js).
  function textCall() {
    var routine = $('routine').value;
    var count = routines[routine].length;
    var numbers = [0, 0, 0, 0, 0, 0, 0];
    for (var i = 0; i < count; ++i) {
      var v = Math.trunc(Number(numberInputs[i].input.value));
      numbers[i] = Number.isFinite(v) ? Math.max(-32768, Math.min(32767, v)) : 0;
    }
    var seedText = $('seed').value.trim();
    var seed = Number(seedText);
    var seeded = seedText !== '' && Number.isFinite(seed);
    return { font: font.renderPath, routine: routine, text: $('text').value, numbers: numbers,
             mode: Number($('mode').value), seeded: seeded, seed: seeded ? seed : 0 };
  }

  // A text in messages: its first characters in quotes.
  function quoted(text) {
    var chars = Array.from(text);
    return '\u2018' + chars.slice(0, 24).join('') + (chars.length > 24 ? '\u2026' : '') + '\u2019';
  }

  // The text as `vecfont text` sets it, as the worker takes it.
  function typesetCall() {
    return { font: font.renderPath, text: $('text').value, height: $('height').value.trim() };
  }

  // The typeset drawing in its canvas: the page at 96 pixels an inch (shrunk to fit the
  // column), in the screen's own pixels, strokes smooth with round caps and joins.
  function drawTypeset(answer) {
    var canvas = $('typeset-picture');
    var pxPerMm = 96 / 25.4;
    var room = Math.max(100, canvas.parentElement.clientWidth || 640);
    var cssScale = Math.min(pxPerMm, room / Math.max(answer.width, 1e-9));
    var ratio = window.devicePixelRatio || 1;
    var scale = cssScale * ratio;
    canvas.width = Math.max(1, Math.ceil(answer.width * scale));
    canvas.height = Math.max(1, Math.ceil(answer.height * scale));
    canvas.style.width = canvas.width / ratio + 'px';
    canvas.style.height = canvas.height / ratio + 'px';
    var g = canvas.getContext('2d');
    g.clearRect(0, 0, canvas.width, canvas.height);
    if (answer.background) {
      g.fillStyle = answer.background;
      g.fillRect(0, 0, canvas.width, canvas.height);
    }
    g.lineCap = 'round';
    g.lineJoin = 'round';
    g.lineWidth = answer.penWidth * scale;
    scale /= 1000;  // the points are in micrometres
    answer.lines.forEach(function (line) {
      var p = line[1];
      g.strokeStyle = line[0];
      g.beginPath();
      g.moveTo(p[0] * scale, p[1] * scale);
      // A single point is a dot: a zero-length line, which the round cap makes a disc.
      if (p.length === 2) g.lineTo(p[0] * scale, p[1] * scale);
      for (var i = 2; i < p.length; i += 2) g.lineTo(p[i] * scale, p[i + 1] * scale);
      g.stroke();
    });
  }

  function codePointName(cp) {
    return "'" + String.fromCodePoint(cp) + "' (U+" + cp.toString(16).toUpperCase().padStart(4, '0') + ')';
  }

  async function renderTypeset() {
    var c = typesetCall();
    var started = performance.now();
    var reply = await request('typeset', { call: c }, {
      key: 'render', describe: function () { return 'the text ' + quoted(c.text); } });
    if (reply.superseded) return;
    state.renderMs = performance.now() - started;
    var problem = unanswered(reply) || (reply.answer.error ? userNames(reply.answer.error) : '');
    if (problem) {
      state.text = null;
      setOutput($('text-out'), '', problem);
      $('timing').textContent = '';
      return;
    }
    var answer = reply.answer;
    state.text = answer;
    drawTypeset(answer);
    var lines = ['page ' + answer.width.toFixed(2) + ' \u00d7 ' + answer.height.toFixed(2) + ' mm, pen ' +
                 answer.penWidth.toFixed(2) + ' mm'];
    if (answer.missing.length)
      lines.push('warning: the font has no glyph for ' + answer.missing.map(codePointName).join(', '));
    setOutput($('text-out'), lines.join('\n'), '');
    $('timing').textContent = 'set in ' + state.renderMs.toFixed(1) + ' ms';
  }

  async function renderText() {
    if (typesetShown()) return renderTypeset();
    var c = textCall();
    var started = performance.now();
    var reply = await request('render', { call: c }, {
      key: 'render', describe: function () { return 'the text ' + quoted(c.text); } });
    if (reply.superseded) return;
    state.renderMs = performance.now() - started;
    var problem = unanswered(reply);
    if (problem) {
      state.text = null;
      var g = $('text-picture').getContext('2d');
      g.fillStyle = '#000';
      g.fillRect(0, 0, $('text-picture').width, $('text-picture').height);
      setOutput($('text-out'), '', problem);
      $('timing').textContent = '';
      return;
    }
    var answer = reply.answer;
    state.text = answer;
    var lines = [];
    if (answer.called) {
      lines.push('args ' + answer.args.join(' '));
      lines.push('pen ' + answer.pen.join(' '));
    }
    answer.warnings.forEach(function (warning) { lines.push('warning: ' + userNames(warning)); });
    if (answer.overrun) lines.push(answer.overrun);
    var console = answer.console.replace(/^[\r\n]+/, '').trimEnd();
    if (console) lines.push(console);
    if (answer.exitCode && !answer.error) lines.push('the program ended with exit code ' + answer.exitCode);
    setOutput($('text-out'), lines.join('\n'), answer.error ? describeError(answer.error) : '');
    $('timing').textContent = 'drawn in ' + state.renderMs.toFixed(1) + ' ms';
  }

  // ---- the macro line ----

  async function renderMacro() {
    var macro = $('macro-text').value;
    var atText = $('macro-at').value.trim();
    var point = /^(-?\d+),(-?\d+)$/.exec(atText);
    var mode = Number($('macro-mode').value);
    var colour = Math.trunc(Number($('macro-colour').value)) || 0;
    if (atText && !point) {
      setOutput($('macro-out'), '', 'At wants X,Y (whole numbers), not \u2018' + atText + '\u2019');
      return;
    }
    var reply = await request('draw', {
      macro: macro, mode: mode, at: !!point, x: point ? Number(point[1]) : 0, y: point ? Number(point[2]) : 0,
      colour: Math.max(-32768, Math.min(32767, colour)) }, {
      key: 'draw', describe: function () { return 'the macro ' + quoted(macro); } });
    if (reply.superseded) return;
    var problem = unanswered(reply);
    if (problem) {
      state.macro = null;
      setOutput($('macro-out'), '', problem);
      drawPath({});
      return;
    }
    var answer = reply.answer;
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

  async function drawSheet() {
    var reply = await request('sheet', { mode: 12 }, {
      key: 'sheet', describe: function () { return 'the sheet of ' + font.name; } });
    if (reply.superseded) return;
    var problem = unanswered(reply);
    sheetLayout = problem ? null : reply.answer;
    setOutput($('sheet-out'), '', problem || reply.answer.overrun || '');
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

  // The name of a code in messages: "glyph 'A' (65)".
  function glyphName(c) {
    return 'glyph ' + (c > 32 && table ? "'" + table.toChar[c] + "' " : '') + '(' + c + ')';
  }

  // The glyph's macro goes into the box at once, from the page's own copy of the font's lines;
  // an answer that an edit overtook on its way is dropped (the edit asks again).
  var editCount = 0;
  async function showGlyph(fillEditor) {
    var shown = code;
    var edits = editCount;
    if (fillEditor) $('glyph-macro').value = font.lines[shown] || '';
    var reply = await request('glyph', { code: shown }, {
      key: 'glyph', describe: function () { return glyphName(shown); } });
    if (reply.superseded || edits !== editCount) return;
    $('glyph-char').textContent = shown > 32 ? '\u2018' + table.toChar[shown] + '\u2019' : '';
    var problem = unanswered(reply);
    if (problem) {
      state.glyph = null;
      setOutput($('glyph-check'), '', problem);
      drawGlyphView({ code: shown, segments: [] });
      return;
    }
    var glyph = reply.answer;
    state.glyph = glyph;
    editor.show(shown, font.source ? sourceGlyph(shown)
                                   : { text: glyph.macro, shape: glyph.shape, fixed: glyph.fixed });
    var lines = [glyph.check || (glyph.macro.trim() ? '' : 'empty')];
    if (glyph.overrun) lines.push(glyph.overrun);
    setOutput($('glyph-check'), lines.join('\n'), glyph.drawError ? describeError(glyph.drawError) : '');
    drawGlyphView(glyph);
  }

  // The line of glyph `c` of the source as the mouse editor takes it.
  function sourceGlyph(c) {
    var text = $('source-text').value;
    var hint = 'Its line can be edited in the source below.';
    if (/^\s*outline\s/m.test(text))
      return { text: null, shape: null, fixed: 'an outline font is traced from the strokes of its base', hint: hint };
    var number = font.sourceLines && font.sourceLines[c];
    if (!number) return { text: null, shape: null, fixed: 'no line of the source defines it', hint: 'Add one below.' };
    var advance = /^\s*advance\s+(-?\d+)/m.exec(text);
    return vecfontGlyphEditor.sourceForm(text.split('\n')[number - 1].replace(/\r$/, ''),
                                         advance ? Number(advance[1]) : 0);
  }

  // Puts `line` in the place of glyph `glyphCode`'s line of the source, compiled at once.
  function setSourceLine(glyphCode, line) {
    var number = font.sourceLines && font.sourceLines[glyphCode];
    if (!number) return;
    var lines = $('source-text').value.split('\n');
    lines[number - 1] = line + (/\r$/.test(lines[number - 1]) ? '\r' : '');
    $('source-text').value = lines.join('\n');
    editSource();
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
    var macro = $('glyph-macro').value;
    font.edited = true;
    editCount += 1;
    font.edits.set(code, macro);
    font.lines[code] = macro;
    request('set', { code: code, macro: macro, save: sessionFont }, { key: 'set:' + code }).then(function (reply) {
      if (reply.answer) state.problem = reply.answer;
    });
    font.renderPath = sessionFont;
    refreshAfterEdit();
  }

  async function editSource() {
    font.edited = true;
    editCount += 1;
    var text = $('source-text').value;
    if (await compileSource(font.sourceFile, font.sourceName, text)) refreshAfterEdit();
  }

  // After an edit the text and the glyph follow at once; the sheet once typing pauses.
  var sheetTimer = 0;
  function refreshAfterEdit() {
    renderText();
    showGlyph(font.source);
    clearTimeout(sheetTimer);
    state.sheetDue = true;
    sheetTimer = setTimeout(function () {
      state.sheetDue = false;
      if (!font.source) request('check', {}, { key: 'check', describe: function () { return 'checking ' + font.name; } });
      drawSheet();
    }, 120);
  }

  function refreshAll() {
    renderText();
    drawSheet();
    showGlyph(true);
  }

  // The name a font is saved under: its own with the extension of what is saved.
  function savedName(extension) {
    return font.name.replace(/\.[^.]*$/, '').replace(/[^\w.-]/g, '_') + extension;
  }

  async function saveVec() {
    if (!font.source) font.edited = false;
    var reply = await request('read', { path: sessionFont });
    if (reply.answer) vecfontCommon.download(savedName('.VEC'), reply.answer, 'application/octet-stream');
  }
  function saveSource() {
    font.edited = false;
    vecfontCommon.download(font.sourceName.replace(/[^\w.-]/g, '_'), $('source-text').value, 'text/plain');
  }

  async function saveSvgFont() {
    var family = font.name.replace(/\.[^.]*$/, '');
    var reply = await request('svgFont', { family: family });
    if (reply.answer !== undefined) vecfontCommon.download(savedName('.svg'), reply.answer, 'image/svg+xml');
  }

  function exportPng() {
    var picture = typesetShown() ? $('typeset-picture') : $('text-picture');
    vecfontCommon.download('vecfont-text.png', picture.toDataURL('image/png'));
  }

  // The typeset text as `vecfont text -o FILE.svg` writes it; for a routine, the same call
  // drawn again with its lines kept: the SVG `vecfont render -o FILE.svg` writes.
  async function exportSvg() {
    var typeset = typesetShown();
    var c = typeset ? typesetCall() : textCall();
    var reply = await request(typeset ? 'typesetSvg' : 'renderSvg', { call: c }, {
      describe: function () { return 'the text ' + quoted(c.text); } });
    var problem = unanswered(reply) || (reply.answer === '' ? 'the text cannot be set' : '');
    if (problem) {
      setOutput($('text-out'), '', problem);
      return;
    }
    vecfontCommon.download('vecfont-text.svg', reply.answer, 'image/svg+xml');
  }

  // The mouse editor of the glyph's view; its edits go through the macro box as typing does.
  var editor = new vecfontGlyphEditor.Editor({
    canvas: $('glyph-view'),
    status: $('glyph-edit-status'),
    buttons: { undo: $('glyph-undo'), redo: $('glyph-redo'), deletePoint: $('glyph-delete-point'),
               deleteStroke: $('glyph-delete-stroke') },
    apply: function (glyphCode, text) {
      if (glyphCode !== code) selectGlyph(glyphCode);
      if (font.source) return setSourceLine(glyphCode, text);
      $('glyph-macro').value = text;
      editMacro();
    },
    redraw: function () { if (state.glyph) drawGlyphView(state.glyph); },
  });
  state.editor = editor;
  // The exact strokes of macros, as the editor takes a glyph's: a promise of [{ shape, fixed }].
  state.macroShapes = async function (macros) {
    var reply = await request('shapes', { macros: macros }, { budget: 30000 });
    if (reply.answer === undefined) throw new Error(unanswered(reply));
    return reply.answer;
  };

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

  async function start() {
    // The worker starts its module with its first request; this one answers what it knows.
    var reply = await request('start', {}, { budget: 120000 });
    if (!reply.answer) throw new Error(unanswered(reply) || 'no answer');
    var started = reply.answer;
    table = { toChar: started.cp437 };
    vecfontCommon.shipped.fonts = started.shipped.fonts;
    vecfontCommon.shipped.sources = started.shipped.sources;
    var typesetOption = document.createElement('option');
    typesetOption.value = 'typeset';
    typesetOption.textContent = 'Typeset (vecfont text)';
    typesetOption.title = 'The text as exact geometry at a cap height, as vecfont text sets it';
    $('routine').append(typesetOption);
    started.routines.forEach(function (routine) {
      routines[routine.name] = routine.numbers;
      var option = document.createElement('option');
      option.value = routine.name;
      option.textContent = routine.name.toUpperCase();
      option.title = routine.help;
      $('routine').append(option);
    });
    started.shipped.fonts.concat(started.shipped.sources).forEach(function (name) {
      var option = document.createElement('option');
      option.value = 'shipped:' + name;
      option.textContent = /\.glyphs$/.test(name) ? name + ' (source)' : name;
      $('font').append(option);
    });
    showRoutine();
    fitPictures();
    $('font').addEventListener('change', function () { track(chooseFont()); });
    window.addEventListener('beforeunload', function (event) {
      if (!font.edited) return;
      event.preventDefault();
      event.returnValue = '';  // what browsers before the standard's preventDefault() look at
    });
    window.addEventListener('resize', fitPictures);
    $('open-button').addEventListener('click', function () { $('open').click(); });
    $('open').addEventListener('change', function () {
      var file = $('open').files[0];
      $('open').value = '';
      if (file) track(openFromDisk(file));
    });
    $('routine').addEventListener('change', function () { showRoutine(); fitPictures(); renderText(); });
    ['mode', 'seed', 'text', 'height'].forEach(function (id) { $(id).addEventListener('input', renderText); });
    numberInputs.forEach(function (n) { n.input.addEventListener('input', renderText); });
    ['macro-text', 'macro-at', 'macro-colour', 'macro-mode', 'macro-path'].forEach(function (id) {
      $(id).addEventListener('input', renderMacro);
    });
    $('sheet').addEventListener('click', pickFromSheet);
    $('glyph-code').addEventListener('input', function () { selectGlyph(Number($('glyph-code').value)); });
    $('glyph-macro').addEventListener('input', function () {
      // Before: the page's own copy of the line, which an answer on its way may lag behind.
      editor.typed(code, font.lines[code] || '', $('glyph-macro').value);
      editMacro();
    });
    $('source-text').addEventListener('input', function () { track(editSource()); });
    $('save-vec').addEventListener('click', saveVec);
    $('save-source').addEventListener('click', saveSource);
    $('save-svg').addEventListener('click', saveSvgFont);
    $('export-png').addEventListener('click', exportPng);
    $('export-svg').addEventListener('click', exportSvg);
    await useVec('/fonts/ASCII.VEC', 'ASCII.VEC');
    refreshAll();
    renderMacro();
    state.ready = true;
  }

  start().catch(function (error) {
    state.problem = String(error);
    setOutput($('text-out'), '', 'The page could not start: ' + error);
  });
})();
