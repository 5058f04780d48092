// The demonstration page: runs the script on the canvas, feeds it the page's keys (or the
// keys of ?keys=), shows the screen at an integer scale and keeps a snapshot of every key wait.
'use strict';

(function () {
  var params = new URLSearchParams(location.search);
  var canvas = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var statusLine = document.getElementById('status');
  var againButton = document.getElementById('again');

  // What scripts and tests read: the exit code once the program has ended (null while it
  // runs), the screen of every key wait as a PNG data URL, and the run's time in milliseconds.
  var state = window.vecfont = { exitCode: null, snapshots: [], elapsedMs: null, problem: null };

  var modes = params.has('modes') ? params.get('modes') : '12,13';
  var paced = params.get('speed') !== 'max';
  var module = null;
  var running = false;

  // ---- keys ----

  var queue = [];
  var waiting = null;  // resolves the key wait in progress
  var scripted = null; // the bytes of ?keys=, when given

  function onKey(event) {
    unlockAudio();
    if (!running || scripted) return;
    if (event.target && event.target.tagName === 'BUTTON' && event.key === 'Enter') return;
    var b = vecfontKeys.keyByte(event);
    if (b === null) return;
    event.preventDefault();
    if (waiting) {
      var resolve = waiting;
      waiting = null;
      resolve(b);
    } else queue.push(b);
  }
  document.addEventListener('keydown', onKey);

  // ---- sound: BEEP as a short square tone, once the page may play sound ----

  var audio = null;
  var audioEnd = 0;
  function unlockAudio() {
    try {
      if (!audio) audio = new AudioContext();
      else if (audio.state === 'suspended') audio.resume();
    } catch (e) { audio = null; }
  }
  function beep() {
    if (!audio || audio.state !== 'running') return;
    var start = Math.max(audio.currentTime, audioEnd);
    if (start - audio.currentTime > 1) return;  // more than a second queued: dropped
    var tone = audio.createOscillator();
    var level = audio.createGain();
    tone.type = 'square';
    tone.frequency.value = 800;
    level.gain.value = 0.08;
    tone.connect(level).connect(audio.destination);
    tone.start(start);
    tone.stop(start + 0.15);
    audioEnd = start + 0.15;
  }

  // ---- the screen: 640x480 at the largest integer scale that fits, every mode 4:3 ----

  function layout() {
    var full = document.fullscreenElement === stage;
    var width = full ? window.innerWidth : stage.parentElement.clientWidth;
    var height = full ? window.innerHeight : Math.max(480, window.innerHeight - 160);
    var scale = Math.max(1, Math.floor(Math.min(width / 640, height / 480)));
    if (!full) scale = Math.min(scale, 2);
    canvas.style.width = 640 * scale + 'px';
    canvas.style.height = 480 * scale + 'px';
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);

  // The screen reaches the canvas once a display frame: a picture given more often than that
  // could never be seen, so only the latest is taken, when the frame comes.
  var latest = null;  // { pixels (a function answering them), width, height }
  var frameAsked = false;
  function flush() {
    if (!latest) return;
    vecfontCommon.blit(canvas, latest.pixels(), latest.width, latest.height);
    latest = null;
  }
  function present(pixels, width, height) {
    latest = { pixels: pixels, width: width, height: height };
    if (!frameAsked) {
      frameAsked = true;
      requestAnimationFrame(function () { frameAsked = false; flush(); });
    }
  }

  // The screen of a key wait, kept as palette indices and made a PNG data URL when first read,
  // so that neither the copy nor the encoding slows the run down.
  function snapshot(indices, width, height, colours) {
    var url = null;
    Object.defineProperty(state.snapshots, state.snapshots.length, {
      enumerable: true,
      get: function () {
        if (!url) {
          var rgba = new Uint32Array(width * height);
          for (var i = 0; i < rgba.length; ++i) rgba[i] = colours[indices[i]];
          var copy = document.createElement('canvas');
          vecfontCommon.blit(copy, new Uint8Array(rgba.buffer), width, height);
          url = copy.toDataURL('image/png');
        }
        return url;
      },
    });
  }

  var page = {
    blit: present,
    keyWait: function (indices, width, height, colours) {
      snapshot(indices, width, height, colours);
      statusLine.textContent = 'Key wait ' + state.snapshots.length + ': press a key (Escape ends).';
    },
    nextKey: function () {
      if (scripted) return scripted.length ? scripted.shift() : -1;
      if (queue.length) return queue.shift();
      return new Promise(function (resolve) { waiting = resolve; });
    },
    beep: beep,
  };

  var endings = {
    0: 'The program has ended.',
    1: 'The program has ended: a font could not be loaded.',
    3: 'The program has ended: the keys of ?keys= ran out.',
    255: 'The program has ended with a run-time error.',
  };

  async function run() {
    againButton.hidden = true;
    state.exitCode = null;
    state.snapshots = [];
    state.elapsedMs = null;
    queue = [];
    if (params.has('keys')) {
      scripted = vecfontKeys.parseKeys(params.get('keys'));
      if (!scripted) {
        state.problem = '?keys=: ' + vecfontKeys.problem;
        statusLine.textContent = state.problem;
        return;
      }
    }
    running = true;
    statusLine.textContent = 'Running.';
    var started = performance.now();
    var code = await module.ccall('vecfont_demo', 'number', ['string', 'string', 'number'],
                                  [modes, '/fonts', paced ? 1 : 0], { async: true });
    state.elapsedMs = performance.now() - started;
    running = false;
    waiting = null;
    statusLine.textContent = (endings[code] || 'The program has ended.') + ' Exit code ' + code + '.';
    againButton.hidden = false;
    state.exitCode = code;
  }

  againButton.addEventListener('click', function () { againButton.blur(); run(); });
  document.getElementById('full').addEventListener('click', function (event) {
    event.currentTarget.blur();
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen().catch(function () {});
  });
  var shots = 0;
  document.getElementById('shot').addEventListener('click', function (event) {
    event.currentTarget.blur();
    var n = String(++shots).padStart(2, '0');
    flush();
    vecfontCommon.download('vecfont-' + n + '.png', canvas.toDataURL('image/png'));
  });

  layout();
  vecfontCommon.load(page).then(function (loaded) {
    module = loaded;
    vecfontKeys.table = vecfontCommon.cp437Table(module);
    var modesProblem = module.ccall('vecfont_modes_problem', 'string', ['string'], [modes]);
    if (modesProblem) {
      state.problem = '?modes=: ' + modesProblem;
      statusLine.textContent = state.problem;
      return;
    }
    return run();
  }).catch(function (error) {
    state.problem = String(error);
    statusLine.textContent = 'The page could not start: ' + error;
  });
})();
