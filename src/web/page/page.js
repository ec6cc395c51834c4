// The page around the program: it checks the browser, hands the address to
// the program, sets up the sound, keeps the clock, feeds keys in, shows
// each picture when its sound is heard, and draws the player around the
// picture (the start, the bar, the help, the end). The program calls in
// through Module.orbPage (orb_library.js) and the page calls the program's
// exports (web_main.cpp).
'use strict';
var Module = (function () {
  const $ = (id) => document.getElementById(id);
  const screen = $('screen'), canvas = $('canvas'), frameBox = $('frame');
  // A touch device is never told of keys it has no way to press.
  const touch = matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  document.documentElement.classList.toggle('touch', touch);

  // --- Messages --------------------------------------------------------------
  const notice = (text) => {
    $('notice').textContent = text;
    $('notice').hidden = !text;
  };
  const status = (text) => { $('status').textContent = text; };
  // A line that stops the show (a bad address, a browser that cannot play
  // it): in the middle of the page, with a way to the plain page, and no
  // controls.
  function refuse(line) {
    for (const id of ['notice', 'sound', 'start', 'end', 'help', 'bar', 'frame']) $(id).hidden = true;
    const message = $('message');
    message.textContent = line;
    const plain = document.createElement('a');
    plain.href = location.pathname;
    plain.textContent = 'Play the show from its start';
    message.append(plain);
    message.hidden = false;
  }

  // --- What the page was asked for -------------------------------------------
  // The address's parts, decoded, for the program to read with the command
  // line's own table (web/page_address.h): the query's NAME=VALUE in order,
  // and #t=TIME.
  function addressParts() {
    const parts = [];
    for (const [name, value] of new URLSearchParams(location.search)) parts.push(value === '' ? name : `${name}=${value}`);
    let hash = location.hash.slice(1);
    try { hash = decodeURIComponent(hash); } catch {}
    if (hash.startsWith('t=')) parts.push('#' + hash);
    return parts;
  }
  const startParts = addressParts();
  const partName = (part) => part.replace(/^#/, '').split('=')[0];

  // A function of one vector instruction (i8x16.splat): the program is
  // built with them, and a browser without them cannot load it at all.
  const kVectorProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 0x60, 0, 1, 0x7b, 3, 2, 1, 0,
                                       10, 8, 1, 6, 0, 0x41, 0, 0xfd, 0x0f, 0x0b]);
  function missingFeature() {
    if (typeof WebAssembly !== 'object') return 'WebAssembly';
    if (!WebAssembly.validate(kVectorProbe)) return 'WebAssembly\'s vector instructions (SIMD)';
    if (typeof AudioWorkletNode !== 'function') return 'AudioWorklet (Web Audio)';
    return null;
  }
  const missing = missingFeature();
  if (missing) {
    refuse(`This browser cannot play the show: it lacks ${missing}.`);
    // The program's loader still runs; it must neither start nor speak.
    return { noInitialRun: true, onAbort() {}, print() {}, printErr() {} };
  }

  // What the page measured, for its tests and benchmarks: sound frames
  // heard (not silent) and those that came too late to be played; pictures
  // shown, how far each was shown from the moment its sound was heard, and
  // those drawn (shown and unlike the one before); display frames asked
  // for, and the pixels of the pictures drawn that were put on screen (the
  // box that changed); how long each seek took to land on screen; the show's
  // frame clock at the picture on screen.
  const stats = { keyWaits: 0, soundHeardFrames: 0, soundLateFrames: 0, pictures: 0, drawn: 0, displayFrames: 0,
                  pixelsPut: 0, pixelsDrawn: 0,
                  maxPictureOffsetMs: 0, sumPictureOffsetMs: 0, delayMs: 0, firstPictureMs: null, audioState: null,
                  ended: null, painter: null, seekMs: [], paused: false,
                  map: null, firstRunning: null,
                  get frameClock() { const f = onScreen(); return f ? f.frameClock : null; },
                  get scene() { const f = onScreen(); return f ? f.scene : null; },
                  get audioTime() { return audio ? audio.currentTime : null; } };

  // --- The clock -------------------------------------------------------------
  // Page time in ms: performance.now() until the sound runs, then the audio
  // clock (the moment being heard), joined so that it never jumps or goes
  // back. It stands still while the show is paused (and while the tab is
  // hidden).
  let audio = null, sound = null;
  const clock = { source: null, base: 0, last: 0, frozen: false };
  // The audio clock against performance.now(), looked at every 50 ms and
  // smoothed (the program asks for the time thousands of times a second,
  // and the output timestamp moves in steps of the device's buffers).
  const audioFix = { at: -Infinity, kind: 'page', offset: 0, freshUntil: -Infinity };
  function rawMs() {
    const now = performance.now();
    if (!audio || audio.state !== 'running') {
      audioFix.kind = 'page';
      audioFix.offset = 0;
    } else if (now - audioFix.at > (now < audioFix.freshUntil ? 10 : 50)) {
      const ts = audio.getOutputTimestamp();
      const kind = ts.performanceTime > 0 ? 'heard' : 'rendered';
      const offset = kind === 'heard' ? ts.contextTime * 1000 - ts.performanceTime : audio.currentTime * 1000 - now;
      // A context that was suspended comes back further on, its first
      // timestamps still settling: taken as they are for a moment.
      const smooth = now > audioFix.freshUntil && audioFix.kind === kind;
      audioFix.offset = smooth ? audioFix.offset + (offset - audioFix.offset) / 8 : offset;
      audioFix.kind = kind;
      audioFix.at = now;
    }
    return now + audioFix.offset;
  }
  function clockMs() {
    if (clock.frozen) return clock.last;
    const ms = rawMs(), source = audioFix.kind;
    if (source !== clock.source) {
      clock.base = clock.last - ms;
      clock.source = source;
      if (source !== 'page') delayMs = kSoundLeadMs + ((audio.outputLatency || 0) + (audio.baseLatency || 0)) * 1000;
      stats.delayMs = delayMs;
    }
    clock.last = Math.max(clock.last, clock.base + ms);
    return clock.last;
  }

  // Pictures are shown, and sound heard, this long after their time: the
  // program renders sound as its time line gets there, and the audio path
  // needs it a little ahead of being heard.
  const kSoundLeadMs = 80;
  let delayMs = kSoundLeadMs;
  const kRefreshMs = 1000 * 800 * 449 / 25175000;  // one refresh of the 70 Hz modes

  // --- Sound -----------------------------------------------------------------
  async function setUpSound() {
    // 'playback': the output runs on larger buffers and wakes less often;
    // the pictures wait the longer latency out with the sound.
    audio = new AudioContext({ sampleRate: 48000, latencyHint: 'playback' });
    // A data: URL, which a page opened from disk may load (a blob: URL of
    // an origin-less page may not).
    const code = $('sound-worklet').textContent;
    await audio.audioWorklet.addModule('data:text/javascript;charset=utf-8,' + encodeURIComponent(code));
    sound = new AudioWorkletNode(audio, 'orb-sound', { numberOfInputs: 0, outputChannelCount: [2] });
    sound.connect(audio.destination);
    sound.port.onmessage = (e) => {
      if (e.data.heldAt !== undefined) pause.heldAt(e.data.heldAt);
      else if (e.data.resumedAt !== undefined) pause.resumed(e.data.shift);
      else {
        stats.soundLateFrames = e.data.late;
        stats.soundHeardFrames = e.data.heard;
      }
    };
    stats.audioState = audio.state;
    audio.onstatechange = () => {
      stats.audioState = audio.state;
      clockMs();
      showSoundWaiting();
    };
  }
  // A key or a click lets the sound start, as browsers require; it stays
  // still while the show is paused.
  function unlockSound() {
    if (!audio || audio.state !== 'suspended' || pause.audioHeld) return;
    audio.resume().then(() => { if (pause.audioHeld && audio.state === 'running') audio.suspend(); });
  }
  // The pieces of one refresh are gathered to about 20 ms before they go
  // to the worklet (each message costs the page more than its samples).
  const kSoundBatchFrames = 960;
  let batch = null, soundWaits = false;
  // Until then, sound stamped before a seek landed may come late by design.
  let lateAllowedUntilMs = -Infinity;
  function playSound(samples, ms) {
    if (seeking.inFlight && !seeking.landing) return;  // the moment left behind
    // While paused the context stands still, and what comes is queued.
    if (!sound || (audio.state !== 'running' && !pause.audioHeld) || clock.source === 'page') {
      if (!soundWaits && !pause.on && samples.some((v) => v !== 0)) {
        soundWaits = true;
        showSoundWaiting();
      }
      return;
    }
    if (pause.resuming) {
      // The stamps wait for the context's shift.
      pause.waitingSound.push({ samples: samples.slice(), ms });
      return;
    }
    const at = Math.round((ms + delayMs - clock.base) * 48);
    const mayBeLate = ms < lateAllowedUntilMs;
    if (batch && (batch.at + batch.frames !== at || batch.mayBeLate !== mayBeLate)) sendSound();
    if (!batch) batch = { at, frames: 0, mayBeLate, pcm: new Int16Array(kSoundBatchFrames * 4) };
    if ((batch.frames + samples.length / 2) * 2 > batch.pcm.length) {
      const grown = new Int16Array((batch.frames + samples.length / 2) * 2);
      grown.set(batch.pcm.subarray(0, batch.frames * 2));
      batch.pcm = grown;
    }
    batch.pcm.set(samples, batch.frames * 2);
    batch.frames += samples.length / 2;
    if (batch.frames >= kSoundBatchFrames) sendSound();
  }
  function sendSound() {
    if (!batch) return;
    const pcm = batch.pcm.slice(0, batch.frames * 2);
    sound.port.postMessage({ at: batch.at, pcm, mayBeLate: batch.mayBeLate }, [pcm.buffer]);
    batch = null;
  }
  function showSoundWaiting() {
    const waits = soundWaits && !!audio && audio.state !== 'running' && !pause.on && stats.ended === null;
    if (!waits && audio && audio.state === 'running') soundWaits = false;
    $('sound').hidden = !waits;
  }

  // --- Pause -----------------------------------------------------------------
  // The show pauses for the user (Space) and for a hidden tab. The clock
  // stands still, so the program (a little ahead of what is shown) waits in
  // its next sleep, and what it made ahead waits here and in the worklet:
  // after the pause it is shown and heard from where it stood. The worklet
  // holds its queue first (its answer says where the sound stopped), then
  // the context is suspended: nothing renders while paused. Going on, the
  // context runs again, the worklet plays on from the clock's moment, and
  // the clock follows the worklet's shift.
  const pause = {
    on: false, byUser: false, byHidden: false, byGesture: false,
    audioHeld: false,  // the worklet holds and the context is (to be) suspended
    resuming: false, waitingSound: [],
    floorMs: -Infinity,  // where the held sound stopped, on the page clock
    set(reason, on) {
      if (reason === 'user') this.byUser = on;
      else if (reason === 'gesture') this.byGesture = on;  // a kiosk waits for one
      else this.byHidden = on;
      const wanted = this.byUser || this.byHidden || this.byGesture;
      stats.paused = this.byUser;
      updatePlayButton();
      if (wanted === this.on) return;
      this.on = wanted;
      if (wanted) this.hold();
      else this.release();
    },
    hold() {
      clockMs();
      clock.frozen = true;
      sleeper.arm();
      showSoundWaiting();
      if (this.resuming) return;  // resumed() holds again
      if (audio && audio.state === 'running' && clock.source !== 'page') {
        sendSound();
        this.audioHeld = true;
        this.floorMs = -Infinity;
        sound.port.postMessage({ hold: true });
      }
    },
    heldAt(frame) {
      this.floorMs = frame / 48 + clock.base;
      if (this.on) audio.suspend();
    },
    release() {
      if (!this.audioHeld) {
        // No sound to wait for: the clock goes on from where it stood.
        clock.frozen = false;
        clock.source = null;  // joined afresh
        clockMs();
        sleeper.arm();
        scheduleFrame();
        return;
      }
      this.resuming = true;
      const from = Math.max(clock.last, this.floorMs);
      clock.last = from;
      // What the program made after the hold was stamped on the clock before
      // the pause: it goes to the worklet ahead of the resume, to be moved
      // with the rest of the queue.
      sendSound();
      audio.resume().then(() => {
        sound.port.postMessage({ resume: Math.round((from - clock.base) * 48) });
      });
    },
    resumed(shift) {
      this.resuming = false;
      this.audioHeld = false;
      // The context's frames are the worklet's, shifted: the clock keeps
      // its source and goes on from where it stood once the sound played
      // from there is heard.
      clock.base -= shift / 48;
      audioFix.at = -Infinity;
      audioFix.freshUntil = performance.now() + 300;
      clock.frozen = false;
      clockMs();
      for (const s of this.waitingSound.splice(0)) playSound(s.samples, s.ms);
      if (this.on) {
        this.hold();
        return;
      }
      sleeper.arm();
      scheduleFrame();
    },
    // The show has ended: nothing is held, for the next.
    reset() {
      this.on = this.byUser = this.byHidden = this.byGesture = this.audioHeld = this.resuming = false;
      this.waitingSound.length = 0;
      stats.paused = false;
      clock.frozen = false;
      clock.source = null;
      if (sound) sound.port.postMessage({ reset: true });
      updatePlayButton();
    },
    // A seek landed while paused: the sound held is of the moment left.
    landed() { this.floorMs = -Infinity; },
    // '.': the next refresh, still paused.
    step() {
      if (!this.on) return;
      // The picture after the one on screen, as onFrame takes it.
      const next = pictures.find((p) => p.due > clock.last + frameMs + 7.1);
      clock.last = next ? next.due - frameMs : clock.last + kRefreshMs;
      sleeper.arm();
      askFrame();
    },
  };
  document.addEventListener('visibilitychange', () => {
    pause.set('hidden', document.hidden);
    if (!document.hidden) bar.wake();
  });

  // --- The program's sleep ---------------------------------------------------
  // The program sleeps until the page clock reaches the end of its wait;
  // while the clock stands still it sleeps on, woken by the pause's end, a
  // step or a seek. A wake-up is never called inside one of the program's
  // own calls (Asyncify would resume it there).
  const sleeper = {
    due: 0, wakeUp: null, timer: 0,
    sleep(ms, wakeUp) {
      this.due = ms;
      this.wakeUp = wakeUp;
      this.arm();
    },
    arm() {
      clearTimeout(this.timer);
      this.timer = 0;
      if (!this.wakeUp) return;
      const wait = this.due - clockMs();
      if (wait <= 0) queueMicrotask(() => this.wakeNow());
      else if (!clock.frozen) this.timer = setTimeout(() => this.arm(), Math.ceil(wait));
    },
    wakeNow() {
      const wakeUp = this.wakeUp;
      clearTimeout(this.timer);
      this.wakeUp = null;
      if (wakeUp) wakeUp();
    },
    wake() { if (this.wakeUp) queueMicrotask(() => this.wakeNow()); },
  };

  // --- Keys ------------------------------------------------------------------
  // KeyboardEvent.code to PC scan code set 1 (make codes; E0-prefixed keys
  // marked extended).
  const scanCodes = {};
  const row = (codes, first) => codes.forEach((c, i) => { if (c) scanCodes[c] = { scan: first + i }; });
  row(['Escape', 'Digit1', 'Digit2', 'Digit3', 'Digit4', 'Digit5', 'Digit6', 'Digit7', 'Digit8', 'Digit9',
       'Digit0', 'Minus', 'Equal', 'Backspace', 'Tab'], 0x01);
  row(['KeyQ', 'KeyW', 'KeyE', 'KeyR', 'KeyT', 'KeyY', 'KeyU', 'KeyI', 'KeyO', 'KeyP', 'BracketLeft',
       'BracketRight', 'Enter', 'ControlLeft'], 0x10);
  row(['KeyA', 'KeyS', 'KeyD', 'KeyF', 'KeyG', 'KeyH', 'KeyJ', 'KeyK', 'KeyL', 'Semicolon', 'Quote',
       'Backquote', 'ShiftLeft', 'Backslash'], 0x1E);
  row(['KeyZ', 'KeyX', 'KeyC', 'KeyV', 'KeyB', 'KeyN', 'KeyM', 'Comma', 'Period', 'Slash', 'ShiftRight',
       'NumpadMultiply', 'AltLeft', 'Space', 'CapsLock', 'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9',
       'F10'], 0x2C);
  row(['Numpad7', 'Numpad8', 'Numpad9', 'NumpadSubtract', 'Numpad4', 'Numpad5', 'Numpad6', 'NumpadAdd',
       'Numpad1', 'Numpad2', 'Numpad3', 'Numpad0', 'NumpadDecimal'], 0x47);
  const extended = { NumpadEnter: 0x1C, ControlRight: 0x1D, NumpadDivide: 0x35, AltRight: 0x38, Home: 0x47,
                     ArrowUp: 0x48, PageUp: 0x49, ArrowLeft: 0x4B, ArrowRight: 0x4D, End: 0x4F, ArrowDown: 0x50,
                     PageDown: 0x51, Insert: 0x52, Delete: 0x53 };
  for (const [code, scan] of Object.entries(extended)) scanCodes[code] = { scan, extended: true };
  const controlAscii = { Escape: 27, Enter: 13, NumpadEnter: 13, Backspace: 8, Tab: 9 };

  // The driving keys, as the window has them; the numbers are DriveAction's
  // (drive/show_drive.h).
  const Drive = { pause: 0, step: 1, back: 2, forward: 3, previousScene: 4, nextScene: 5, firstScene: 6, bar: 7,
                  help: 8, leave: 9, sound: 10, look: 11 };
  const driveKeys = { Space: Drive.pause, Period: Drive.step, ArrowLeft: Drive.back, ArrowRight: Drive.forward,
                      PageUp: Drive.previousScene, PageDown: Drive.nextScene, Home: Drive.firstScene, Tab: Drive.bar,
                      F1: Drive.help, KeyH: Drive.help, Escape: Drive.leave, KeyS: Drive.sound, KeyL: Drive.look };
  const seekActions = new Set([Drive.back, Drive.forward, Drive.previousScene, Drive.nextScene, Drive.firstScene]);
  const repeating = new Set([Drive.back, Drive.forward, Drive.step]);
  const driven = new Set();  // codes pressed as driving keys, whose release is theirs too

  const keys = [];
  function pushKey(scan, ascii, isExtended, pressed, at) {
    keys.push({ at, packed: scan | ascii << 8 | (isExtended ? 1 << 16 : 0) | (pressed ? 1 << 17 : 0) });
  }
  function programKey(e, pressed) {
    const key = scanCodes[e.code];
    if (!key || e.ctrlKey || e.metaKey) return;
    e.preventDefault();
    let ascii = controlAscii[e.code] || 0;
    if (!ascii && e.key.length === 1 && e.key.charCodeAt(0) < 128) ascii = e.key.charCodeAt(0);
    if (key.extended && !controlAscii[e.code]) ascii = 0;
    pushKey(key.scan, ascii, key.extended, pressed, clockMs());
    if (pressed && title.waiting && /^(Digit[0-7]|Numpad[0-7]|Escape)$/.test(e.code)) title.answered(e.code.slice(-1));
  }
  function nextKey(untilMs) {
    if (!keys.length || keys[0].at > untilMs) return null;
    return keys.shift();
  }

  // A control with the focus keeps the keys it uses: Space and Enter on a
  // button, every key in the scene menu.
  function controlKeeps(e) {
    const t = e.target;
    if (t instanceof Element && t.closest('#menu, #sound-panel')) return true;
    return (e.code === 'Space' || e.code === 'Enter' || e.code === 'NumpadEnter') && t instanceof HTMLButtonElement;
  }

  function keyDown(e) {
    if (e.code === 'F11' || (e.code === 'Enter' && e.altKey)) {
      if (!e.repeat) toggleFullScreen();
      e.preventDefault();
      return;
    }
    unlockSound();
    bar.wake();
    if (controlKeeps(e)) return;
    // Before the show, Tab moves through the question's buttons.
    if (e.code === 'Tab' && !running) return;
    if (e.code === 'Escape' && closePanels()) {
      e.preventDefault();
      return;
    }
    const action = driveKeys[e.code];
    if (action !== undefined && !e.ctrlKey && !e.altKey && !e.metaKey) {
      if (e.repeat) {
        if (driven.has(e.code)) {
          if (repeating.has(action)) drive(action);
          if (action !== Drive.bar) e.preventDefault();
          return;
        }
      } else if (drive(action)) {
        driven.add(e.code);
        // Tab also moves the focus into the controls, as everywhere.
        if (action !== Drive.bar) e.preventDefault();
        return;
      }
    }
    if (e.repeat && driven.has(e.code)) return;
    programKey(e, true);
  }
  function keyUp(e) {
    if (driven.delete(e.code)) {
      e.preventDefault();
      return;
    }
    if (controlKeeps(e) || (e.code === 'Tab' && !running)) return;
    programKey(e, false);
  }

  // --- Driving the show ------------------------------------------------------
  // A driving action for the picture on screen; false when it means nothing
  // there and the key is the program's. A seek asked for while another is
  // on its way waits for that one to land (the latest only), so that a held
  // key or a drag moves the show on steadily.
  function drive(action) {
    if (action === Drive.look) return look.next();  // the page's own, as the window's
    const f = onScreen();
    if (!show.map || !f) return false;
    const running = f.running && f.scene > 0;
    if (action === Drive.sound) return running && soundControl.cycle();  // the page's own, as in the window
    if (seekActions.has(action) && seeking.inFlight) {
      if (!running) return false;
      seeking.pending = () => drive(action);
      return true;
    }
    const acted = Module._orb_drive(action, f.running ? 1 : 0, f.frameClock, f.scene);
    if (!acted) return false;
    if (acted === 2) seekStarted();
    if (action === Drive.help) toggleHelp();
    if (action === Drive.bar || seekActions.has(action)) bar.wake(true);
    return true;
  }
  // The bar: to the start of a scene, or to a frame clock.
  function seekTo(scene, frameClock) {
    const f = onScreen();
    if (!show.map || !f) return;
    if (seeking.inFlight) {
      seeking.pending = () => seekTo(scene, frameClock);
      return;
    }
    if (Module._orb_seek(scene, frameClock >>> 0, f.running ? 1 : 0, f.frameClock, f.scene)) seekStarted();
  }
  function seekToTime(text) {
    const f = onScreen();
    if (!show.map || !f) return;
    const bytes = new TextEncoder().encode(text + '\0');
    const at = Module._malloc(bytes.length);
    HEAPU8.set(bytes, at);
    const acted = Module._orb_seek_at(at, f.running ? 1 : 0, f.frameClock, f.scene);
    Module._free(at);
    if (acted) seekStarted();
  }

  // A seek runs from the moment it is asked for until its first picture is
  // on screen; meanwhile the picture shown stays and nothing more of the
  // moment left is shown or heard.
  const seeking = { inFlight: false, landing: false, since: 0, pending: null };
  function seekStarted() {
    changed.all = true;
    seeking.inFlight = true;
    seeking.landing = false;
    seeking.since = performance.now();
    pictures.length = 0;
    batch = null;
    if (sound) sound.port.postMessage({ flush: true });
    status('');
  }
  function seekLanded() {
    seeking.inFlight = false;
    stats.seekMs.push(performance.now() - seeking.since);
    bar.update();
    const next = seeking.pending;
    seeking.pending = null;
    if (next) next();
  }

  // --- Pictures --------------------------------------------------------------
  const pictures = [];  // handed over, not yet shown; the program keeps 32 at once
  const kPicturesKept = 28;  // 400 ms: room for a slow audio output (Bluetooth)
  let shown = null, drawnVersion = null, layoutPtr = 0, placed = {};
  // The box of rows and columns that changed since the picture drawn last (of every picture
  // that has left the queue since), which alone need to be put on screen;
  // everything after a picture went by unseen.
  const changed = { from: 0, to: 0, left: 0, right: 0, all: true };
  let passedVersion = null;
  function passed(p) {
    if (p.version === passedVersion) return;
    passedVersion = p.version;
    changed.from = Math.min(changed.from, p.changedFrom);
    changed.to = Math.max(changed.to, p.changedTo);
    changed.left = Math.min(changed.left, p.changedLeft);
    changed.right = Math.max(changed.right, p.changedRight);
  }
  let screenWidth = 0, screenHeight = 0, resized = true;
  let frameMs = 1000 / 60, lastFrameTime = null, frameAsked = false, frameTimer = 0;
  // Full screen, a new window size, zoom or a turned phone: the picture is
  // fitted afresh.
  new ResizeObserver(() => { resized = true; askFrame(); }).observe(screen);

  // The picture on screen, and the repeats of it that are due by now (a
  // repeat needs no display frame, but its frame clock is the show's).
  function onScreen() {
    if (!shown) return null;
    const seen = clockMs() + frameMs;
    while (pictures.length && pictures[0].version === shown.version && !pictures[0].landing &&
           pictures[0].due <= seen + 7.1) {
      shown = pictures.shift();  // a repeat: nothing changed
      stats.pictures += 1;
    }
    return shown;
  }

  // A graphics card that was reset: the picture is drawn again.
  const painter = pagePainter(canvas, () => {
    drawnVersion = null;
    changed.all = true;
    askFrame();
  });
  stats.painter = painter.name;
  const look = orbPageLook({ canvas, painter, button: $('look'), stats, say: status,
                             redraw() { drawnVersion = null; askFrame(); } });

  function fitScreen() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(screen.clientWidth * ratio));
    const height = Math.max(1, Math.round(screen.clientHeight * ratio));
    if (width === screenWidth && height === screenHeight) return false;
    screenWidth = width;
    screenHeight = height;
    return true;
  }

  // The window's geometry for this picture on this screen, asked of the
  // program only when either changes.
  let laid = null;
  function layout(p) {
    if (laid && laid.width === p.width && laid.height === p.height && laid.pixelsPerClock === p.pixelsPerClock &&
        laid.shiftRight === p.shiftRight && laid.screenWidth === screenWidth && laid.screenHeight === screenHeight)
      return laid.layout;
    if (!layoutPtr) layoutPtr = Module._malloc(10 * 4);
    Module._orb_frame_layout(p.width, p.height, p.pixelsPerClock, p.shiftRight, screenWidth, screenHeight, layoutPtr);
    const v = HEAP32.subarray(layoutPtr >> 2, (layoutPtr >> 2) + 10);
    const l = { frame: [v[0], v[1], v[2], v[3]], picture: [v[4], v[5], v[6], v[7]], prescale: [v[8], v[9]] };
    laid = { width: p.width, height: p.height, pixelsPerClock: p.pixelsPerClock, shiftRight: p.shiftRight,
             screenWidth, screenHeight, layout: l };
    return l;
  }

  // The picture inside the 4:3 frame of the border colour, placed as the
  // window places it; in the CRT look the canvas is the whole frame, at
  // its size on screen.
  let crtShown = false;
  function draw(p, refit) {
    const l = layout(p);
    const crt = look.shown(screenWidth, screenHeight) !== 0;
    if (crt !== crtShown) {
      crtShown = crt;
      changed.all = true;
      placed = {};  // the canvas goes to its place afresh
    }
    const [width, height] = crt ? l.frame.slice(2) : painter.size(p, l);
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      changed.all = true;
    }
    if (changed.all || refit) Object.assign(changed, { from: 0, to: p.height, left: 0, right: p.width });
    const from = Math.min(changed.from, p.height), to = Math.min(changed.to, p.height);
    const left = Math.min(changed.left, p.width), right = Math.min(changed.right, p.width);
    if (crt) look.paint(p, l, from, to);
    else painter.paint(p, from, to, left, right);
    stats.pixelsPut += Math.max(0, to - from) * Math.max(0, right - left);
    stats.pixelsDrawn += p.height * p.width;
    Object.assign(changed, { from: p.height, to: 0, left: p.width, right: 0, all: false });
    if (l !== placed.layout || p.border !== placed.border) {
      placed = { layout: l, border: p.border };
      const css = (v) => `${v / (window.devicePixelRatio || 1)}px`;
      const [fx, fy, fw, fh] = l.frame, [px, py, pw, ph] = l.picture;
      Object.assign(frameBox.style, { left: css(fx), top: css(fy), width: css(fw), height: css(fh),
                                      background: '#' + p.border.toString(16).padStart(6, '0') });
      Object.assign(canvas.style, crt ? { left: 0, top: 0, width: css(fw), height: css(fh) }
                                      : { left: css(px - fx), top: css(py - fy), width: css(pw), height: css(ph) });
      if (crt) canvas.classList.remove('pixelated');
      else if (painter.place) painter.place(p, l);
      canvas.dataset.layout = JSON.stringify(l);
    }
    drawnVersion = p.version;
    stats.drawn += 1;
  }

  // A display frame is asked for only when a picture unlike the one shown
  // is due (or a new size is to be fitted): until then a timer waits;
  // repeats in between are taken without one.
  function scheduleFrame() {
    clearTimeout(frameTimer);
    frameTimer = 0;
    if (resized) return askFrame();
    const next = pictures.find((p) => p.landing || !shown || p.version !== shown.version);
    if (!next || document.hidden) return;
    // It is taken by the first display frame after this moment: asked for
    // sooner, the frame would come too early for it. Anything that changes
    // what is due (a picture, a seek, a pause) schedules afresh, so the
    // timer asks without looking again.
    const wait = next.due - 7.1 - (clockMs() + frameMs);
    if (wait <= 0) askFrame();
    else if (!clock.frozen) frameTimer = setTimeout(() => { frameTimer = 0; askFrame(); }, Math.ceil(wait));
  }
  function askFrame() {
    if (frameAsked) return;
    frameAsked = true;
    // Through window: the page's tests stop the drawing by replacing it.
    window.requestAnimationFrame(onFrame);
  }
  // Each display frame shows the picture whose time is nearest to the
  // moment this frame reaches the screen (about one frame from now).
  function onFrame(time) {
    frameAsked = false;
    stats.displayFrames += 1;
    // Only back-to-back frames tell the display's rate.
    if (lastFrameTime !== null && time - lastFrameTime < 1.5 * frameMs + 4) {
      frameMs += (Math.min(time - lastFrameTime, 100) - frameMs) / 16;
    }
    lastFrameTime = time;
    const seen = clockMs() + frameMs;
    let next = null, landed = false;
    while (pictures.length && pictures[0].due <= seen + 7.1) {
      next = pictures.shift();
      passed(next);
      landed = landed || !!next.landing;
      stats.pictures += 1;
    }
    if (next) {
      shown = next;
      const offset = Math.abs(seen - next.due);
      stats.sumPictureOffsetMs += offset;
      stats.maxPictureOffsetMs = Math.max(stats.maxPictureOffsetMs, offset);
      if (stats.firstPictureMs === null) {
        stats.firstPictureMs = performance.now();
        notice('');
      }
      if (next.running && next.scene > 0) {
        if (!stats.firstRunning) stats.firstRunning = { frameClock: next.frameClock, scene: next.scene };
        showRunning();
      }
    }
    const refit = resized && fitScreen();
    resized = false;
    if (shown && (refit || shown.version !== drawnVersion)) draw(shown, refit);
    if (landed) seekLanded();
    scheduleFrame();
    if (!frameAsked) lastFrameTime = null;
  }

  // --- The title page and the start -------------------------------------------
  // The title page asks for the sound card; the overlay answers it with the
  // same tap or click that lets the sound start.
  const title = {
    waiting: false, choice: null,
    ask() {
      this.waiting = true;
      notice('');
      $('start').hidden = false;
      $('with-music').focus({ preventScroll: true });
    },
    answered(choice) {
      this.waiting = false;
      this.choice = choice === 'e' ? null : choice;
      $('start').hidden = true;
    },
    answer(choice) {
      unlockSound();
      const digit = Number(choice);
      const at = clockMs();
      // Pressed and held a moment, as a person presses it.
      pushKey(digit === 0 ? 0x0B : 0x01 + digit, 48 + digit, false, true, at);
      pushKey(digit === 0 ? 0x0B : 0x01 + digit, 48 + digit, false, false, at + 100);
      this.answered(choice);
    },
  };
  $('with-music').addEventListener('click', () => title.answer('1'));
  $('without-music').addEventListener('click', () => title.answer('0'));

  // The show runs: the overlay and the notices make room for the bar.
  let running = false;
  function showRunning() {
    if (running) return;
    running = true;
    notice('');
    $('start').hidden = true;
    $('bar').hidden = false;
    bar.wake();
  }

  // --- The bar -----------------------------------------------------------------
  // Play or pause, the scene's number and name (which opens the scene
  // menu), the show's time, the progress line with the scenes' starts, a
  // link to this moment, the help and full screen. It stands while paused
  // and for a while after a move, a tap or a key, then fades; nothing in it
  // is redrawn while it is faded.
  const show = { map: null, total: 0 };
  const formatTime = (clockValue) => {
    // As drive/show_time's format_show_time: tenths rounded first.
    const tenths = Math.round(clockValue / show.map.ticksPerSecond * 10);
    return `${Math.floor(tenths / 600)}:${String(Math.floor(tenths / 10) % 60).padStart(2, '0')}.${tenths % 10}`;
  };
  const sceneAt = (clockValue) => show.map.scenes.find((s) => clockValue < s.end) || show.map.scenes.at(-1);
  const bar = {
    fadeTimer: 0, updateTimer: 0, faded: false, dragging: false,
    wake(keep) {
      if (!running) return;
      screen.classList.remove('idle');
      if (this.faded) {
        this.faded = false;
        $('bar').classList.remove('faded');
      }
      this.update();
      clearTimeout(this.fadeTimer);
      this.fadeTimer = setTimeout(() => this.fade(), keep ? 3000 : 2500);
    },
    fade() {
      if (document.hidden) return;  // woken again when shown
      const b = $('bar');
      const busy = pause.on || this.dragging || !$('menu').hidden || b.contains(document.activeElement) ||
                   b.matches(':hover') || !$('help').hidden;
      if (busy) {
        this.fadeTimer = setTimeout(() => this.fade(), 1000);
        return;
      }
      this.faded = true;
      b.classList.add('faded');
      screen.classList.add('idle');
      clearTimeout(this.updateTimer);
    },
    // Ten times a second while it stands and the show moves.
    update() {
      clearTimeout(this.updateTimer);
      if (this.faded || !show.map || document.hidden) return;
      const f = onScreen();
      if (!f || !f.running) return;
      const scene = show.map.scenes.find((s) => s.number === f.scene) || sceneAt(f.frameClock);
      const sceneLabel = `${scene.number} · ${scene.name}`;
      if ($('scene').textContent !== sceneLabel) {
        $('scene').textContent = sceneLabel;
        $('scene').setAttribute('aria-label', `Scene ${scene.number}, ${scene.name}: choose a scene`);
      }
      const now = formatTime(f.frameClock);
      $('time').textContent = `${now} / ${formatTime(show.total)}`;
      if (!this.dragging) this.place(f.frameClock / show.total);
      const p = $('progress');
      p.setAttribute('aria-valuenow', (f.frameClock / show.map.ticksPerSecond).toFixed(1));
      p.setAttribute('aria-valuetext', `${now}, scene ${scene.number}, ${scene.name}`);
      if (!pause.on && !seeking.inFlight) this.updateTimer = setTimeout(() => this.update(), 100);
    },
    place(fraction) {
      const percent = `${Math.max(0, Math.min(1, fraction)) * 100}%`;
      $('done').style.width = percent;
      $('knob').style.left = percent;
    },
  };
  function updatePlayButton() {
    const paused = pause.byUser;
    $('play').setAttribute('aria-label', paused ? 'Play' : 'Pause');
    $('play-icon').setAttribute('d', paused ? 'M4 2l10 6-10 6z' : 'M3 2h3v12H3zM10 2h3v12h-3z');
    status(paused ? 'Paused' : '');
    if (running) bar.wake();
  }

  function setUpBar(map) {
    show.map = stats.map = map;
    show.total = map.scenes.at(-1).end;
    const progress = $('progress');
    progress.setAttribute('aria-valuemax', (show.total / map.ticksPerSecond).toFixed(1));
    progress.querySelectorAll('.mark').forEach((m) => m.remove());
    for (const s of map.scenes.slice(1)) {
      const mark = document.createElement('div');
      mark.className = 'mark';
      mark.style.left = `${s.start / show.total * 100}%`;
      progress.append(mark);
    }
    const menu = $('menu'), endList = $('end-scenes');
    menu.replaceChildren();
    endList.replaceChildren();
    for (const s of map.scenes) {
      const item = document.createElement('li');
      item.setAttribute('role', 'none');
      const button = document.createElement('button');
      button.type = 'button';
      button.setAttribute('role', 'menuitem');
      button.textContent = `${s.number} · ${s.name} (${formatTime(s.start)})`;
      button.dataset.scene = s.number;
      button.addEventListener('click', () => {
        closeMenu();
        seekTo(s.number, 0);
      });
      item.append(button);
      menu.append(item);
      const again = document.createElement('li');
      const start = document.createElement('button');
      start.type = 'button';
      start.textContent = `${s.number} · ${s.name}`;
      start.addEventListener('click', () => restart(s.number));
      again.append(start);
      endList.append(again);
    }
  }

  // The progress line: a click or a drag goes to that moment.
  function clockAtPointer(e) {
    const r = $('track').getBoundingClientRect();
    return Math.round(Math.max(0, Math.min(1, (e.clientX - r.left) / r.width)) * show.total);
  }
  function showTip(e, clockValue) {
    const tip = $('tip'), r = $('progress').getBoundingClientRect();
    const s = sceneAt(clockValue);
    tip.textContent = `${formatTime(clockValue)} · ${s.number} ${s.name}`;
    tip.style.left = `${Math.max(40, Math.min(r.width - 40, e.clientX - r.left))}px`;
    tip.hidden = false;
  }
  $('progress').addEventListener('pointerdown', (e) => {
    if (!show.map) return;
    unlockSound();
    bar.dragging = true;
    $('progress').setPointerCapture(e.pointerId);
    const c = clockAtPointer(e);
    bar.place(c / show.total);
    showTip(e, c);
    seekTo(0, c);
    e.preventDefault();
  });
  $('progress').addEventListener('pointermove', (e) => {
    if (!show.map) return;
    const c = clockAtPointer(e);
    if (bar.dragging) {
      bar.place(c / show.total);
      seekTo(0, c);
    }
    if (bar.dragging || e.pointerType === 'mouse') showTip(e, c);
  });
  const endDrag = () => {
    bar.dragging = false;
    $('tip').hidden = true;
  };
  $('progress').addEventListener('pointerup', endDrag);
  $('progress').addEventListener('pointercancel', endDrag);
  $('progress').addEventListener('pointerleave', () => { if (!bar.dragging) $('tip').hidden = true; });

  $('play').addEventListener('click', () => drive(Drive.pause));
  $('keys').addEventListener('click', () => toggleHelp());
  $('help-close').addEventListener('click', () => toggleHelp(false));
  $('fullscreen').addEventListener('click', () => toggleFullScreen());
  $('link').addEventListener('click', copyLink);
  const soundControl = pageSound({ running: () => running, status, stats });
  const kiosk = pageKiosk({ screen, audio: () => audio, hold: (on) => pause.set('gesture', on), notice, stats });
  $('look').addEventListener('click', () => look.next());

  // The scene menu: the arrows move through it, Enter takes a scene, Esc
  // closes it.
  function openMenu() {
    const f = onScreen();
    $('menu').hidden = false;
    $('scene').setAttribute('aria-expanded', 'true');
    const items = [...$('menu').querySelectorAll('button')];
    for (const b of items) b.setAttribute('aria-current', String(f && Number(b.dataset.scene) === f.scene));
    (items.find((b) => b.getAttribute('aria-current') === 'true') || items[0]).focus();
  }
  function closeMenu(refocus) {
    if ($('menu').hidden) return false;
    $('menu').hidden = true;
    $('scene').setAttribute('aria-expanded', 'false');
    if (refocus) $('scene').focus();
    return true;
  }
  $('scene').addEventListener('click', () => ($('menu').hidden ? openMenu() : closeMenu()));
  $('menu').addEventListener('keydown', (e) => {
    const items = [...$('menu').querySelectorAll('button')];
    const i = items.indexOf(document.activeElement);
    const to = { ArrowDown: i + 1, ArrowUp: i - 1, Home: 0, End: items.length - 1 }[e.code];
    if (to !== undefined) {
      items[(to + items.length) % items.length].focus();
      e.preventDefault();
    } else if (e.code === 'Escape' || e.code === 'Tab') {
      closeMenu(e.code === 'Escape');
      if (e.code === 'Escape') e.preventDefault();
    }
  });
  document.addEventListener('pointerdown', (e) => {
    if (!$('menu').hidden && !e.target.closest('#menu, #scene')) closeMenu();
  });

  function toggleHelp(open = $('help').hidden) {
    $('help').hidden = !open;
    if (open) $('help-close').focus({ preventScroll: true });
    else if (running) $('keys').focus({ preventScroll: true });
  }
  function closePanels() {
    if (closeMenu(true) || soundControl.close(true)) return true;
    if (!$('help').hidden) {
      toggleHelp(false);
      return true;
    }
    return false;
  }

  // The address of this moment: the page's own query (less where it
  // started) and #t= the time on screen.
  function momentLink() {
    const f = onScreen();
    const kept = [...soundControl.address(startParts.filter((p) => !p.startsWith('#') &&
                                                            !['scene', 't', 'look'].includes(partName(p)))),
                  ...look.linkParts()];
    const query = new URLSearchParams(kept.map((p) => [partName(p), p.includes('=') ? p.slice(p.indexOf('=') + 1) : '']));
    const search = query.toString().replace(/=(&|$)/g, '$1');
    return location.href.split(/[?#]/)[0] + (search ? '?' + search : '') + `#t=${formatTime(f ? f.frameClock : 0)}`;
  }
  async function copyLink() {
    const link = momentLink();
    history.replaceState(null, '', link);
    stats.link = link;
    try {
      await navigator.clipboard.writeText(link);
      status('Link copied');
    } catch {
      status('The address bar holds the link');
    }
  }
  window.addEventListener('hashchange', () => {
    const hash = decodeURIComponent(location.hash.slice(1));
    if (hash.startsWith('t=') && (!stats.link || location.href !== stats.link)) seekToTime(hash.slice(2));
  });

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (screen.requestFullscreen) screen.requestFullscreen().catch(() => {});
  }
  if (!document.fullscreenEnabled) $('fullscreen').hidden = true;
  if (!touch) $('fullscreen').title = 'Full screen (F11)';
  document.addEventListener('fullscreenchange', () => {
    $('fullscreen').setAttribute('aria-label', document.fullscreenElement ? 'Leave full screen' : 'Full screen');
  });

  // Pointer and touch: a move or a tap brings the bar back; on a touch
  // screen a tap on the picture while the bar stands puts it away.
  screen.addEventListener('pointermove', (e) => { if (e.pointerType === 'mouse') bar.wake(); });
  screen.addEventListener('pointerdown', (e) => {
    unlockSound();
    if (e.target.closest('#bar, .panel, #sound')) return;
    if (e.pointerType !== 'mouse' && running && !bar.faded) bar.fade();
    else bar.wake();
  });
  screen.addEventListener('dblclick', (e) => { if (!e.target.closest('#bar, .panel, #sound')) toggleFullScreen(); });
  $('sound').addEventListener('click', unlockSound);
  document.addEventListener('focusin', (e) => { if (e.target.closest && e.target.closest('#bar')) bar.wake(); });

  // --- The program -------------------------------------------------------------
  let lastError = '';
  const page = {
    clockMs,
    sleepUntil: (ms, wakeUp) => sleeper.sleep(ms, wakeUp),
    wake: () => sleeper.wake(),
    nextKey,
    keyWait() {
      stats.keyWaits += 1;
      title.ask();
    },
    picture(p) {
      if (seeking.inFlight && !seeking.landing) return;  // the moment left behind
      p.due = p.ms + delayMs;
      if (seeking.landing) {
        p.landing = true;
        seeking.landing = false;
        // Paused, a seek shows the picture it lands on (a scene's first
        // comes a little after the scene begins) and stays paused.
        if (clock.frozen) {
          clock.last = Math.max(clock.last, p.due - frameMs);
          sleeper.arm();
        }
      }
      pictures.push(p);
      if (pictures.length > kPicturesKept) passed(pictures.shift());
      if (!frameAsked && !frameTimer) scheduleFrame();
      else if (p.landing) scheduleFrame();
    },
    blank() {
      if (seeking.inFlight) return;  // a seek keeps its picture until the one it goes to
      pictures.length = 0;
      shown = null;
      drawnVersion = null;
      changed.all = true;
      canvas.width = canvas.height = 0;
      frameBox.style.background = '#000';
      placed = {};  // the next picture puts its border back
    },
    landed() {
      pictures.length = 0;
      changed.all = true;
      batch = null;
      if (sound) sound.port.postMessage({ flush: true });
      pause.landed();
      if (seeking.inFlight) seeking.landing = true;
      // The landing shows at the next display frame (and stays alone on
      // screen while paused); the first of its sound comes too late for
      // the audio path, and is dropped unheard.
      const anchor = clockMs() + frameMs - delayMs;
      lateAllowedUntilMs = anchor + delayMs;
      return anchor;
    },
    show(map) {
      setUpBar(map);
      look.fromAddress(map.look);
      if (map.choice !== null) title.choice = map.choice;
      if (map.kiosk) kiosk.begin();
    },
    paused: () => pause.byUser,
    setPaused: (on) => pause.set('user', on),
    step: () => pause.step(),
    sound: playSound,
    soundInForce: (profile, separation, crossfeed) => soundControl.inForce(profile, separation, crossfeed),
    ended(status) {
      stats.ended = status;
      kiosk.ended();
      const started = show.map !== null;
      pictures.length = 0;
      pause.reset();
      seeking.inFlight = false;
      seeking.pending = null;
      running = false;
      show.map = null;
      for (const id of ['start', 'bar', 'help', 'sound', 'notice']) $(id).hidden = true;
      const line = lastError.replace(/^orb: /, '');
      if (!started) refuse(line || `The show cannot start (status ${status}).`);
      else if (status !== 0) refuse(`The show stopped: ${line || `status ${status}`}`);
      else {
        $('end').hidden = false;
        $('again').focus({ preventScroll: true });
        if (audio && audio.state === 'running') audio.suspend();
      }
    },
  };

  // Play again, from the start or a scene: the program anew, answered as
  // the title page was.
  function restart(scene) {
    const parts = startParts.filter((p) => !p.startsWith('#') && partName(p) !== 'scene' && partName(p) !== 't' &&
                                           partName(p) !== 'choice');
    if (title.choice !== null) parts.push(`choice=${title.choice}`);
    if (scene) parts.push(`scene=${scene}`);
    if (audio && audio.state === 'suspended') audio.resume();
    $('end').hidden = true;
    stats.ended = null;
    stats.firstRunning = null;
    lastError = '';
    keys.length = 0;
    shown = null;
    page.blank();
    start(soundControl.address(parts));  // with the sound it has now
  }
  $('again').addEventListener('click', () => restart(0));

  window.orbStats = stats;
  if (document.hidden) pause.set('hidden', true);
  window.addEventListener('keydown', keyDown);
  window.addEventListener('keyup', keyUp);
  window.addEventListener('pointerdown', unlockSound);

  const module = {
    noInitialRun: true,
    orbPage: page,
    print: (line) => console.log(line),
    printErr: (line) => { lastError = line; console.error(line); },
    onAbort: (what) => refuse(`The show stopped: ${what}`),
  };
  function start(parts) {
    module.callMain(['--page', ...parts]);
  }
  const ready = new Promise((resolve) => { module.onRuntimeInitialized = resolve; });
  Promise.all([ready, setUpSound()]).then(() => start(startParts))
    .catch((error) => refuse(`The show cannot start: ${error.message || error}`));
  return module;
})();
