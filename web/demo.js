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
  // could never be seen, so only the latest is made pixels, when the frame comes. A picture is
  // a function answering its palette indices and palette, views of the module's memory.
  var latest = null;  // { read, width, height }
  var frameAsked = false;
  var pixels = null;  // the RGBA pixels of the last frame, reused
  function flush() {
    if (!latest) return;
    var picture = latest.read();
    pixels = vecfontCommon.paletted(picture.indices, picture.colours, latest.width, latest.height, pixels);
    vecfontCommon.blit(canvas, pixels, latest.width, latest.height);
    latest = null;
  }
  function present(read, width, height, keyWait) {
    latest = { read: read, width: width, height: height };
    if (keyWait) {
      snapshot(latest);
      statusLine.textContent = 'Key wait ' + state.snapshots.length + ': press a key (Escape ends).';
    }
    if (!frameAsked) {
      frameAsked = true;
      requestAnimationFrame(function () { frameAsked = false; flush(); });
    }
  }

  // The screen of a key wait, which the module keeps until the next run, made a PNG data URL
  // when first read, so that neither a copy nor the encoding slows the run down.
  var keptByModule = [];  // detaches the snapshots of this run from the module's memory
  function snapshot(shown) {
    var url = null;
    keptByModule.push(function () {
      if (url) return;
      var picture = shown.read();
      var copy = { indices: picture.indices.slice(), colours: picture.colours.slice() };
      shown = { read: function () { return copy; }, width: shown.width, height: shown.height };
    });
    Object.defineProperty(state.snapshots, state.snapshots.length, {
      enumerable: true,
      get: function () {
        if (!url) {
          var picture = shown.read();
          var copy = document.createElement('canvas');
          vecfontCommon.blit(copy, vecfontCommon.paletted(picture.indices, picture.colours,
                                                          shown.width, shown.height),
                             shown.width, shown.height);
          url = copy.toDataURL('image/png');
        }
        return url;
      },
    });
  }

  // Once a key is taken the program draws on until its next wait.
  function taken(key) {
    if (key >= 0) statusLine.textContent = 'Drawing.';
    return key;
  }

  var page = {
    present: present,
    // A key without waiting: the next scripted one (-1 once they have run out), one typed
    // ahead, or -2 when there is none yet.
    keyAtHand: function () {
      if (scripted) return taken(scripted.length ? scripted.shift() : -1);
      if (queue.length) return taken(queue.shift());
      return -2;
    },
    nextKey: function () {
      return new Promise(function (resolve) { waiting = resolve; }).then(taken);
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
    // The module lets go of the last run's pictures: what still shows them takes a copy.
    flush();
    keptByModule.forEach(function (detach) { detach(); });
    keptByModule = [];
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
    statusLine.textContent = 'Drawing.';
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
