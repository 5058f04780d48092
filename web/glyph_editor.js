// The workshop's glyph editor: a glyph's strokes as points on its unit grid, edited with the
// mouse and the keys and written back as a macro of relative moves, with an undo history.
//
// A model is { strokes: [[{x, y}, ...], ...], advance: {x, y} } in glyph units (x right, y
// down, from the glyph's origin); a stroke that draws a dot has one point or equal ones. A
// choice (the point the keys act on) is { stroke, point }, { end: true } for the advance, or
// null. The model functions change the model they are given and answer the new choice.
'use strict';

var vecfontGlyphEditor = (function () {
  // ---- the model ----

  // From the module's shape: { strokes: [[[x, y], ...], ...], advance: [x, y] }.
  function fromShape(shape) {
    return {
      strokes: shape.strokes.map(function (stroke) {
        return stroke.map(function (p) { return { x: p[0], y: p[1] }; });
      }),
      advance: { x: shape.advance[0], y: shape.advance[1] },
    };
  }

  function toShape(model) {
    return {
      strokes: model.strokes.map(function (stroke) {
        return stroke.map(function (p) { return [p.x, p.y]; });
      }),
      advance: [model.advance.x, model.advance.y],
    };
  }

  function copy(model) { return fromShape(toShape(model)); }

  function same(a, b) { return a.x === b.x && a.y === b.y; }

  function relative(dx, dy) { return (dx < 0 ? '' : '+') + dx + ',' + dy; }

  // The macro of a model in the fonts' own form: each stroke a blind move to its first point
  // (none when the pen is there) and a move to each next point (a dot of one point a move of
  // nothing), then a blind move to the advance. Read again it gives the same strokes, but that a stroke
  // which starts where the one before ends continues it.
  function toMacro(model) {
    var pen = { x: 0, y: 0 };
    var out = '';
    model.strokes.forEach(function (stroke) {
      var first = stroke[0];
      if (!same(first, pen)) out += 'BM' + relative(first.x - pen.x, first.y - pen.y);
      pen = first;
      if (stroke.length === 1) out += 'M+0,0';
      stroke.slice(1).forEach(function (p) {
        out += 'M' + relative(p.x - pen.x, p.y - pen.y);
        pen = p;
      });
    });
    var end = model.advance;
    if (!same(end, pen)) out += 'BM' + relative(end.x - pen.x, end.y - pen.y);
    return out;
  }

  function pointOf(model, choice) {
    if (!choice) return null;
    if (choice.end) return model.advance;
    var stroke = model.strokes[choice.stroke];
    return stroke ? stroke[choice.point] || null : null;
  }

  // The choice if it still names a point of the model, else null.
  function valid(model, choice) { return pointOf(model, choice) ? choice : null; }

  function movePoint(model, choice, to) {
    var p = pointOf(model, choice);
    if (!p) return null;
    p.x = to.x;
    p.y = to.y;
    return choice;
  }

  // A point into a stroke after its point `after`.
  function insertPoint(model, stroke, after, p) {
    model.strokes[stroke].splice(after + 1, 0, { x: p.x, y: p.y });
    return { stroke: stroke, point: after + 1 };
  }

  // Whether the choice is where a stroke can grow: one of its two ends.
  function isStrokeEnd(model, choice) {
    if (!choice || choice.end || !pointOf(model, choice)) return false;
    return choice.point === 0 || choice.point === model.strokes[choice.stroke].length - 1;
  }

  // A point added at the chosen end of its stroke; a dot becomes a line to it. Null when the
  // choice is no end of a stroke.
  function extendStroke(model, choice, p) {
    if (!isStrokeEnd(model, choice)) return null;
    var stroke = model.strokes[choice.stroke];
    var added = { x: p.x, y: p.y };
    if (stroke.every(function (q) { return same(q, stroke[0]); })) {
      stroke.length = 1;
      stroke.push(added);
      return { stroke: choice.stroke, point: 1 };
    }
    if (choice.point === 0) {
      stroke.unshift(added);
      return { stroke: choice.stroke, point: 0 };
    }
    stroke.push(added);
    return { stroke: choice.stroke, point: stroke.length - 1 };
  }

  // A new stroke, a dot at p, drawn last.
  function startStroke(model, p) {
    model.strokes.push([{ x: p.x, y: p.y }, { x: p.x, y: p.y }]);
    return { stroke: model.strokes.length - 1, point: 1 };
  }

  // Removes the chosen point; a stroke left with one point goes with it. Answers the point
  // before it (or after it, for a first point) as the new choice.
  function deletePoint(model, choice) {
    if (!pointOf(model, choice) || choice.end) return choice;
    var stroke = model.strokes[choice.stroke];
    if (stroke.length <= 2) {
      model.strokes.splice(choice.stroke, 1);
      return null;
    }
    stroke.splice(choice.point, 1);
    return { stroke: choice.stroke, point: Math.max(0, choice.point - 1) };
  }

  function deleteStroke(model, choice) {
    if (!pointOf(model, choice) || choice.end) return choice;
    model.strokes.splice(choice.stroke, 1);
    return null;
  }

  // ---- a glyph line of a font source ----
  // glyph CODE [advance N] STROKES [# comment], STROKES points x,y with ';' between strokes.

  var glyphLine = /^(\s*glyph\s+(?:'''|'[^']+'|0[xX][0-9a-fA-F]+|\d+|U\+[0-9A-Fa-f]+))(\s+advance\s+(-?\d+))?(?=\s|$)(.*)$/;

  function sourceFixed(why) {
    return { text: null, shape: null, fixed: why, hint: 'Its line can be edited in the source below.' };
  }

  // A glyph line as the editor takes it: { text, shape, fixed, hint, write, flatEnd }, write
  // giving the line of a model; `fontAdvance`: the advance of glyphs that set none. Lines that
  // compose parts or draw bitmaps are only shown.
  function sourceForm(line, fontAdvance) {
    var m = glyphLine.exec(line);
    if (!m) return sourceFixed('its line is not one of strokes');
    var rest = m[4];
    var hash = rest.indexOf('#');
    var body = hash < 0 ? rest : rest.slice(0, hash);
    var comment = hash < 0 ? '' : rest.slice(hash);
    var lead = /^\s*/.exec(body)[0];
    var trail = /\s*$/.exec(body)[0];
    var words = body.replace(/;/g, ' ; ').trim().split(/\s+/).filter(Boolean);
    var strokes = [[]];
    for (var i = 0; i < words.length; ++i) {
      var w = words[i];
      if (w === ';') {
        if (!strokes[strokes.length - 1].length) return sourceFixed('its line has an empty stroke');
        strokes.push([]);
        continue;
      }
      var point = /^(-?\d+),(-?\d+)$/.exec(w);
      if (!point) {
        if (w === 'rows') return sourceFixed('it is a bitmap (rows)');
        if (/^[=+]/.test(w)) return sourceFixed('it is composed of other glyphs or parts (= +)');
        return sourceFixed('its line is not one of strokes');
      }
      strokes[strokes.length - 1].push([Number(point[1]), Number(point[2])]);
    }
    if (!strokes[strokes.length - 1].length) {
      if (strokes.length > 1) return sourceFixed('its line has an empty stroke');
      strokes.pop();
    }
    var advance = m[3] !== undefined ? Number(m[3]) : fontAdvance;
    return {
      text: line,
      shape: { strokes: strokes, advance: [advance, 0] },
      fixed: null,
      flatEnd: true,
      write: function (model) {
        var head = m[1];
        var own = model.advance.x;
        if (m[2] !== undefined) head += m[2].slice(0, m[2].length - m[3].length) + own;
        else if (own !== fontAdvance) head += ' advance ' + own;
        var text = model.strokes.map(function (stroke) {
          return stroke.map(function (p) { return p.x + ',' + p.y; }).join(' ');
        }).join(' ; ');
        var out = head + (text ? (lead || ' ') + text : '');
        return comment ? out + (trail || ' ') + comment : out;
      },
    };
  }

  // The point after (step 1) or before (step -1) the choice, in drawing order with the
  // advance last, round; from no choice the first or the last.
  function nextPoint(model, choice, step) {
    var all = [];
    model.strokes.forEach(function (stroke, s) {
      stroke.forEach(function (p, i) { all.push({ stroke: s, point: i }); });
    });
    all.push({ end: true });
    var at = -1;
    all.forEach(function (c, i) {
      if (choice && (c.end ? choice.end : !choice.end && c.stroke === choice.stroke && c.point === choice.point)) at = i;
    });
    if (at < 0) return all[step > 0 ? 0 : all.length - 1];
    return all[(at + step + all.length) % all.length];
  }

  // ---- the view: where the page drew the grid ----
  // A view is { unit, ox, oy, minX, maxX, minY, maxY }: glyph unit (x, y) is the cell whose
  // centre is at canvas pixel (ox + (x + 0.5) unit, oy + (y + 0.5) unit); the grid drawn spans
  // the units minX..maxX by minY..maxY.

  function toCanvas(view, p) {
    return { x: view.ox + (p.x + 0.5) * view.unit, y: view.oy + (p.y + 0.5) * view.unit };
  }

  function toUnits(view, px, py) {
    return { x: Math.round((px - view.ox) / view.unit - 0.5),
             y: Math.round((py - view.oy) / view.unit - 0.5) };
  }

  function reach(view) { return Math.max(6, view.unit * 0.45); }

  // The point at canvas pixel (px, py): the nearest within reach, a stroke's point before the
  // advance when both are as near, a later stroke's before an earlier's.
  function hitPoint(model, view, px, py) {
    var best = null;
    var bestDistance = reach(view);
    model.strokes.forEach(function (stroke, s) {
      stroke.forEach(function (p, i) {
        var c = toCanvas(view, p);
        var d = Math.hypot(c.x - px, c.y - py);
        if (d <= bestDistance) {
          best = { stroke: s, point: i };
          bestDistance = d;
        }
      });
    });
    var c = toCanvas(view, model.advance);
    if (Math.hypot(c.x - px, c.y - py) < bestDistance) best = { end: true };
    return best;
  }

  // The line of a stroke that passes by canvas pixel (px, py): { stroke, after } (the index of
  // its first point), or null.
  function hitLine(model, view, px, py) {
    var best = null;
    var bestDistance = Math.max(4, view.unit * 0.3);
    model.strokes.forEach(function (stroke, s) {
      for (var i = 0; i + 1 < stroke.length; ++i) {
        var a = toCanvas(view, stroke[i]), b = toCanvas(view, stroke[i + 1]);
        var dx = b.x - a.x, dy = b.y - a.y;
        var length2 = dx * dx + dy * dy;
        if (length2 === 0) continue;
        var t = Math.max(0, Math.min(1, ((px - a.x) * dx + (py - a.y) * dy) / length2));
        var d = Math.hypot(a.x + t * dx - px, a.y + t * dy - py);
        if (d <= bestDistance) {
          best = { stroke: s, after: i };
          bestDistance = d;
        }
      }
    });
    return best;
  }

  // ---- the history: edits of glyphs as their macros before and after ----

  function History() {
    this.done = [];
    this.undone = [];
    this.open = false;  // whether typing may still join the last entry
  }
  // Records { code, before, after, typing }. Typing in one glyph joins its last entry until
  // something else happens.
  History.prototype.record = function (entry) {
    if (entry.before === entry.after) return;
    var last = this.done[this.done.length - 1];
    if (entry.typing && this.open && last && last.typing && last.code === entry.code) {
      last.after = entry.after;
      if (last.after === last.before) this.done.pop();
    } else {
      this.done.push({ code: entry.code, before: entry.before, after: entry.after, typing: !!entry.typing });
    }
    this.open = !!entry.typing;
    this.undone = [];
  };
  // The glyph and the macro to go back to, or null.
  History.prototype.undo = function () {
    var entry = this.done.pop();
    if (!entry) return null;
    this.undone.push(entry);
    this.open = false;
    return { code: entry.code, macro: entry.before };
  };
  History.prototype.redo = function () {
    var entry = this.undone.pop();
    if (!entry) return null;
    this.done.push(entry);
    this.open = false;
    return { code: entry.code, macro: entry.after };
  };
  History.prototype.clear = function () {
    this.done = [];
    this.undone = [];
    this.open = false;
  };

  // ---- the editor on the page ----
  // options: canvas (the glyph's view), status (where the editor says what it does), buttons
  // { undo, redo, deletePoint, deleteStroke }, apply(code, macro) (makes `macro` the glyph's,
  // as an edit of the page, which then calls show again), redraw() (draws the view again).

  function Editor(options) {
    this.options = options;
    this.history = new History();
    this.code = null;
    this.macro = null;
    this.model = null;
    this.fixed = null;
    this.form = {};
    this.choice = null;
    this.view = null;
    this.drag = null;
    var self = this;
    var canvas = options.canvas;
    canvas.tabIndex = 0;
    canvas.addEventListener('pointerdown', function (event) { self.pointerDown(event); });
    canvas.addEventListener('pointermove', function (event) { self.pointerMove(event); });
    canvas.addEventListener('pointerup', function (event) { self.pointerUp(event); });
    canvas.addEventListener('pointercancel', function (event) { self.pointerUp(event); });
    canvas.addEventListener('keydown', function (event) { self.key(event); });
    document.addEventListener('keydown', function (event) { self.historyKey(event); });
    var b = options.buttons;
    b.undo.addEventListener('click', function () { self.undo(); });
    b.redo.addEventListener('click', function () { self.redo(); });
    b.deletePoint.addEventListener('click', function () { self.edit(deletePoint); });
    b.deleteStroke.addEventListener('click', function () { self.edit(deleteStroke); });
    this.update();
  }

  // The page shows glyph `code` as `form`: { text, shape, fixed } (the module's answer for a
  // macro), or what sourceForm answers for a source's line: `text` the glyph's macro or line,
  // `shape` its strokes, `fixed` why the mouse may not edit it (null: it may), `hint` where
  // else it can be edited, `write(model)` its text of a model (default: toMacro), `flatEnd`
  // whether its end stays on y = 0 at x >= 0. An answer to the editor's own edit keeps the
  // model and the choice as they are.
  Editor.prototype.show = function (code, form) {
    var why = form.fixed || (form.shape ? null : 'it cannot be read');
    this.form = form;
    if (code === this.code && form.text === this.macro && this.model && !why) {
      this.update();
      return;
    }
    var sameGlyph = code === this.code;
    this.code = code;
    this.macro = form.text;
    this.fixed = why;
    this.model = why ? null : fromShape(form.shape);
    this.choice = sameGlyph && this.model ? valid(this.model, this.choice) : null;
    if (!sameGlyph || !this.model) this.drag = null;
    this.update();
  };

  // A new font: nothing chosen, no history.
  Editor.prototype.reset = function () {
    this.history.clear();
    this.code = null;
    this.macro = null;
    this.choice = null;
    this.drag = null;
    this.update();
  };

  // Typing in the macro box changed glyph `code` from `before` to `after`.
  Editor.prototype.typed = function (code, before, after) {
    this.history.record({ code: code, before: before, after: after, typing: true });
    this.update();
  };

  // The view to draw in while a drag goes on (the grid must not move under the mouse), else
  // null.
  Editor.prototype.frame = function () { return this.drag ? this.drag.view : null; };

  // Makes the model's macro the glyph's. `record`: also as one entry of the history (from
  // `before`, else the macro before this change).
  Editor.prototype.commit = function (choice, record, before) {
    var was = this.macro;
    this.choice = choice;
    if (this.form.flatEnd) {
      this.model.advance.x = Math.max(0, this.model.advance.x);
      this.model.advance.y = 0;
    }
    this.macro = (this.form.write || toMacro)(this.model);
    if (record) this.history.record({ code: this.code, before: before === undefined ? was : before, after: this.macro });
    if (this.macro !== was) this.options.apply(this.code, this.macro);
    else this.options.redraw();
    this.update();
  };

  // One edit of the model by `change(model, choice)`, as one entry of the history.
  Editor.prototype.edit = function (change) {
    if (!this.model || !this.choice) return;
    this.commit(change(this.model, this.choice), true);
  };

  Editor.prototype.undo = function () { this.back(this.history.undo()); };
  Editor.prototype.redo = function () { this.back(this.history.redo()); };
  Editor.prototype.back = function (step) {
    this.drag = null;
    if (step) this.options.apply(step.code, step.macro);
    this.update();
  };

  function canvasPoint(canvas, event) {
    var box = canvas.getBoundingClientRect();
    return { x: ((event.clientX - box.left) * canvas.width) / box.width,
             y: ((event.clientY - box.top) * canvas.height) / box.height };
  }

  Editor.prototype.pointerDown = function (event) {
    if (event.button !== 0) return;
    this.options.canvas.focus({ preventScroll: true });
    if (!this.model || !this.view) return;
    event.preventDefault();
    var at = canvasPoint(this.options.canvas, event);
    var view = this.view;
    var unit = toUnits(view, at.x, at.y);
    var before = this.macro;
    var choice = hitPoint(this.model, view, at.x, at.y);
    if (!choice) {
      var line = hitLine(this.model, view, at.x, at.y);
      if (line) {
        var stroke = this.model.strokes[line.stroke];
        if (same(unit, stroke[line.after])) choice = { stroke: line.stroke, point: line.after };
        else if (same(unit, stroke[line.after + 1])) choice = { stroke: line.stroke, point: line.after + 1 };
        else choice = insertPoint(this.model, line.stroke, line.after, unit);
      } else if (!event.shiftKey && isStrokeEnd(this.model, this.choice)) {
        choice = extendStroke(this.model, this.choice, unit);
      } else {
        choice = startStroke(this.model, unit);
      }
    }
    this.drag = { view: view, before: before, moved: false };
    try {
      this.options.canvas.setPointerCapture(event.pointerId);
    } catch (error) {
      // A pointer that is up again already (or no longer known) cannot be captured: the
      // drag then follows the canvas's own events.
    }
    this.commit(choice, false);
  };

  Editor.prototype.pointerMove = function (event) {
    if (!this.drag || !this.model) return;
    var at = canvasPoint(this.options.canvas, event);
    var view = this.drag.view;
    var to = toUnits(view, at.x, at.y);
    // Within the grid drawn: a pointer that leaves the view does not fling the point away.
    if (view.minX !== undefined) {
      to.x = Math.max(view.minX, Math.min(view.maxX - 1, to.x));
      to.y = Math.max(view.minY, Math.min(view.maxY - 1, to.y));
    }
    var p = pointOf(this.model, this.choice);
    if (!p || same(p, to)) return;
    this.commit(movePoint(this.model, this.choice, to), false);
  };

  Editor.prototype.pointerUp = function () {
    if (!this.drag) return;
    var before = this.drag.before;
    this.drag = null;
    if (this.model && this.macro !== before)
      this.history.record({ code: this.code, before: before, after: this.macro });
    this.options.redraw();
    this.update();
  };

  var steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };

  // Keys on the glyph's view: ] and [ choose the next and the point before, arrows move the
  // chosen point a unit, Delete or Backspace remove it (with Shift its stroke), Escape chooses
  // nothing.
  Editor.prototype.key = function (event) {
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    var step = steps[event.key];
    if (step) {
      event.preventDefault();
      var p = this.model && pointOf(this.model, this.choice);
      if (!p || this.drag) return;
      this.commit(movePoint(this.model, this.choice, { x: p.x + step[0], y: p.y + step[1] }), true);
    } else if (event.key === 'Delete' || event.key === 'Backspace') {
      event.preventDefault();
      if (!this.drag) this.edit(event.shiftKey ? deleteStroke : deletePoint);
    } else if ((event.key === ']' || event.key === '[') && this.model) {
      event.preventDefault();
      if (this.drag) return;
      this.choice = nextPoint(this.model, valid(this.model, this.choice), event.key === ']' ? 1 : -1);
      this.options.redraw();
      this.update();
    } else if (event.key === 'Escape') {
      this.choice = null;
      this.options.redraw();
      this.update();
    }
  };

  // Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z anywhere but in a text field, which keeps its own.
  Editor.prototype.historyKey = function (event) {
    if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
    var target = event.target;
    if (target && (target.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(target.tagName))) return;
    var key = event.key.toLowerCase();
    if (key === 'z' && !event.shiftKey) this.undo();
    else if (key === 'y' || (key === 'z' && event.shiftKey)) this.redo();
    else return;
    event.preventDefault();
  };

  Editor.prototype.update = function () {
    var b = this.options.buttons;
    b.undo.disabled = this.history.done.length === 0;
    b.redo.disabled = this.history.undone.length === 0;
    var onStroke = !!(this.model && this.choice && !this.choice.end && pointOf(this.model, this.choice));
    b.deletePoint.disabled = !onStroke;
    b.deleteStroke.disabled = !onStroke;
    var status = this.options.status;
    if (this.code === null) status.textContent = '';
    else if (this.fixed)
      status.textContent = 'The mouse leaves this glyph as it is: ' + this.fixed + '. ' +
        (this.form.hint || 'Its macro can be edited as text.');
    else {
      var p = pointOf(this.model, this.choice);
      status.textContent = p ? (this.choice.end ? 'end ' : 'point ') + p.x + ',' + p.y
        : 'Drag a point; click a line to add a point, the grid to start a stroke.';
    }
  };

  // Over the page's picture of the glyph drawn in `view`: the points of the strokes, the
  // chosen one and its stroke marked.
  Editor.prototype.drawOver = function (g, view) {
    this.view = view;
    if (!this.model) return;
    var size = Math.max(4, Math.round(view.unit * 0.35));
    var chosen = this.choice && !this.choice.end ? this.choice.stroke : -1;
    g.save();
    if (chosen >= 0 && this.model.strokes[chosen]) {
      g.strokeStyle = 'rgba(85, 255, 255, 0.55)';
      g.lineWidth = Math.max(2, view.unit / 6);
      g.beginPath();
      this.model.strokes[chosen].forEach(function (p, i) {
        var c = toCanvas(view, p);
        if (i) g.lineTo(c.x, c.y);
        else g.moveTo(c.x, c.y);
      });
      g.stroke();
    }
    g.fillStyle = '#55ffff';
    this.model.strokes.forEach(function (stroke) {
      stroke.forEach(function (p) {
        var c = toCanvas(view, p);
        g.fillRect(c.x - size / 2, c.y - size / 2, size, size);
      });
    });
    var p = pointOf(this.model, this.choice);
    if (p) {
      var c = toCanvas(view, p);
      g.strokeStyle = '#ffe040';
      g.lineWidth = 2;
      g.strokeRect(c.x - size, c.y - size, size * 2, size * 2);
    }
    g.restore();
  };

  return {
    fromShape: fromShape, toShape: toShape, copy: copy, toMacro: toMacro, movePoint: movePoint,
    insertPoint: insertPoint, extendStroke: extendStroke, startStroke: startStroke,
    deletePoint: deletePoint, deleteStroke: deleteStroke, toCanvas: toCanvas, toUnits: toUnits,
    hitPoint: hitPoint, hitLine: hitLine, nextPoint: nextPoint, sourceForm: sourceForm, History: History, Editor: Editor,
  };
})();
