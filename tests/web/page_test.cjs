// The page in headless Chromium, against the native build's pictures:
//   node page_test.cjs ORB_HTML NATIVE_ORB
// Needs puppeteer-core on NODE_PATH and Debian's chromium. Prints one line
// per case and "N passed, N failed".
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { cpuSeconds, descendants, isType } = require('../../scripts/chromium-cpu.cjs');

const [page_html, native_orb] = process.argv.slice(2);
const pageUrl = 'file://' + path.resolve(page_html);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'orb-web-test-'));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The native build's screenshots as base64 PNG, one for each --screenshot CLOCK (or title).
function nativeShots(args, specs) {
  const files = specs.map((s, i) => path.join(scratch, `native-${Date.now()}-${i}.png`));
  const shots = specs.flatMap((s, i) => ['--screenshot', `${s}=${files[i]}`]);
  execFileSync(native_orb, ['--headless', ...args, ...shots], { stdio: 'ignore' });
  return files.map((f) => fs.readFileSync(f).toString('base64'));
}

// A PNG (base64) as ImageData, in the page.
async function addDecoder(page) {
  await page.evaluate(() => {
    window.orbTestDecode = async (png) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + png;
      await image.decode();
      const c = document.createElement('canvas');
      c.width = image.width;
      c.height = image.height;
      const context = c.getContext('2d');
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, c.width, c.height);
    };
  });
}

// The picture in the page's canvas, read back at its native size (each
// pixel's centre; the canvas may hold it enlarged), and
// the frame clock it was drawn with. The page stops drawing first (its
// display-frame callback is never called again); the show itself goes on.
async function grab(page) {
  await page.evaluate(() => { window.requestAnimationFrame = () => 0; });
  await addDecoder(page);
  await sleep(100);
  return page.evaluate(() => window.orbStats.frameClock);
}

// In the page: the canvas against a native picture (base64 PNG): the share
// of its pixels that match exactly.
async function compareWithNative(page, pngBase64) {
  return page.evaluate(async (png) => {
    const image = await window.orbTestDecode(png), want = image.data;
    const source = document.getElementById('canvas');
    const c = document.createElement('canvas');
    c.width = source.width;
    c.height = source.height;
    const context = c.getContext('2d');
    context.drawImage(source, 0, 0);
    const got = context.getImageData(0, 0, c.width, c.height).data;
    const sx = c.width / image.width, sy = c.height / image.height;
    if (sx < 1 || sy < 1) return -1;
    let exact = 0;
    for (let y = 0; y < image.height; ++y) {
      for (let x = 0; x < image.width; ++x) {
        // The canvas pixel under the native pixel's centre.
        const a = (y * image.width + x) * 4, b = (Math.floor((y + 0.5) * sy) * c.width + Math.floor((x + 0.5) * sx)) * 4;
        if (want[a] === got[b] && want[a + 1] === got[b + 1] && want[a + 2] === got[b + 2]) ++exact;
      }
    }
    return exact / (image.width * image.height);
  }, pngBase64);
}

const stats = (page) => page.evaluate(() => {
  const s = window.orbStats;
  return { ...s, frameClock: s.frameClock, scene: s.scene, audioTime: s.audioTime };
});
const visible = (page, selector) => page.$eval(selector, (e) => !e.closest('[hidden]') && e.getClientRects().length > 0);
async function pressKey(page, key) {
  // A tap, down and up at once: the machine keeps the key in the keyboard's
  // port until the show, which reads it once a frame, has seen it.
  await page.keyboard.press(key);
}
// `prepare(page)` runs before the page loads.
async function open(browser, query, viewport = { width: 1024, height: 800 }, prepare = null) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.orbErrors = errors;
  if (prepare) await prepare(page);
  await page.goto(pageUrl + query);
  return page;
}
async function closePage(page) {
  const errors = page.orbErrors;
  await page.close();
  expect(errors.length === 0, `the page threw: ${errors[0]}`);
}
// The CPU seconds of each renderer of the browser by its process id, from
// /proc; of one of them, with its id.
function rendererSeconds(browser, one) {
  const renderers = descendants(browser.process().pid).filter(isType('renderer'));
  const seconds = new Map(renderers.map((pid) => [pid, cpuSeconds(pid)]));
  return one === undefined ? seconds : seconds.get(one) || 0;
}

const cases = [];
const check = (name, fn) => cases.push({ name, fn });
function expect(condition, what) {
  if (!condition) throw new Error(what);
}

check('the title page shows the native title picture in a 4:3 frame and asks for music; 1 starts the show with ' +
      'sound; Esc ends it, and the end offers the show again and its scenes', async (browser) => {
  const [title] = nativeShots(['--choice', '1'], ['title']);
  const page = await open(browser, '');
  await page.waitForFunction(() => window.orbStats && window.orbStats.keyWaits > 0, { timeout: 20000 });
  await sleep(400);  // the picture follows one picture delay later
  await grab(page);
  // The cursor blinks.
  const seen = await compareWithNative(page, title);
  expect(seen > 0.99, `title page: only ${(seen * 100).toFixed(2)} % of the native pixels`);
  const frame = await page.$eval('#canvas', (c) => JSON.parse(c.dataset.layout).frame);
  expect(Math.abs(frame[2] / frame[3] - 4 / 3) < 0.01, `the frame is ${frame[2]}x${frame[3]}, not 4:3`);
  expect(await visible(page, '#with-music') && await visible(page, '#without-music'), 'the page does not ask for music');
  expect((await stats(page)).audioState === 'suspended', 'sound runs before anyone pressed a key');
  await page.evaluate(() => { delete window.requestAnimationFrame; });

  await pressKey(page, 'Digit1');
  await page.waitForFunction(() => window.orbStats.soundHeardFrames > 48000, { timeout: 20000, polling: 100 });
  const s = await stats(page);
  expect(s.audioState === 'running', `the key press left the sound ${s.audioState}`);
  expect(s.soundLateFrames === 0, `${s.soundLateFrames} sound frames came too late`);
  expect(!(await visible(page, '#start')), 'the question stays on screen');

  await pressKey(page, 'Escape');
  await page.waitForFunction(() => window.orbStats.ended !== null, { timeout: 5000, polling: 100 });
  expect((await stats(page)).ended === 0, 'the show did not end with status 0');
  expect(await visible(page, '#again'), 'the end does not offer the show again');
  expect((await page.$$eval('#end-scenes button', (b) => b.length)) === 11, 'the end does not list the scenes');
  await closePage(page);
});

// Where a graphics card draws, WebGL enlarges the picture; without one (as
// here) the browser scales a canvas of the picture's own size, and the
// picture enlarged by the program to its size on screen and the enlarged
// canvas remain to be measured against it: each must draw it.
for (const painter of ['native', 'screen', 'enlarged', 'webgl']) {
  check(`?scene=4 opens on the plasma as the native build draws it at the same frame clock (${painter})`, async (browser) => {
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 800 });
    await page.evaluateOnNewDocument((p) => { window.orbDraw = p; }, painter);
    await page.goto(pageUrl + '?scene=4&choice=0');
    // A second into the scene, the plasma is up.
    await page.waitForFunction(() => window.orbStats.map && window.orbStats.frameClock >= window.orbStats.map.scenes[3].start + 70,
                               { timeout: 20000, polling: 'raf' });
    expect((await stats(page)).painter === painter, `drawn by ${(await stats(page)).painter}, not ${painter}`);
    const clock = await grab(page);
    const [shot] = nativeShots(['--choice', '0', '--from-scene', '4'], [clock]);
    const seen = await compareWithNative(page, shot);
    expect(seen === 1, `plasma at frame clock ${clock}: ${(seen * 100).toFixed(1)} % of native pixels`);
    // ?choice= answered the title page: the page must not ask.
    expect(!(await visible(page, '#start')), 'the show plays, yet the page asks for music');
    await page.close();
  });
}

// The lens changes a small box of the picture at a time: only that box is
// put on screen, and after many such pictures the canvas must still be the
// native picture everywhere.
check('?scene=6: the lens, which changes a small box at a time, is on screen as the native build draws it', async (browser) => {
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 800 });
  await page.goto(pageUrl + '?scene=6&choice=0');
  await page.waitForFunction(() => window.orbStats.map && window.orbStats.frameClock >= window.orbStats.map.scenes[5].start + 300,
                             { timeout: 20000, polling: 'raf' });
  const clock = await grab(page);
  const [shot] = nativeShots(['--choice', '0', '--from-scene', '6'], [clock]);
  const seen = await compareWithNative(page, shot);
  expect(seen === 1, `lens at frame clock ${clock}: ${(seen * 100).toFixed(1)} % of native pixels`);
  await page.close();
});

// The looks. ?look= starts in one; L and the bar's button step through
// crt, sharp and auto. Sharp is the painter's picture as before; at 1800x1400
// device pixels auto shows the CRT's scanlines, in a canvas of the frame's
// size: drawn by the program, the bytes it frames from the native picture
// of the same frame clock; drawn by the shader (SwiftShader here), close to
// them.
for (const painter of ['native', 'webgl']) {
  check(`L and the look button step through crt, sharp and auto, and ?look= and the link keep the look; the CRT ` +
        `is the native picture framed (${painter})`, async (browser) => {
    const page = await browser.newPage();
    await page.setViewport({ width: 900, height: 700, deviceScaleFactor: 2 });
    page.orbErrors = [];
    page.on('pageerror', (e) => page.orbErrors.push(e.message));
    await page.evaluateOnNewDocument((p) => { window.orbDraw = p; }, painter);
    await page.goto(pageUrl + '?scene=4&choice=0&look=crt');
    await page.waitForFunction(() => window.orbStats.map && window.orbStats.frameClock >= window.orbStats.map.scenes[3].start + 70,
                               { timeout: 20000, polling: 'raf' });
    const lookNow = () => page.evaluate(() => ({ ...window.orbStats.look, button: document.getElementById('look').textContent,
                                                 canvas: [canvas.width, canvas.height] }));
    let now = await lookNow();
    expect(now.look === 'crt' && now.button === 'CRT', `?look=crt shows the look ${now.look} ("${now.button}")`);

    await pressKey(page, 'KeyL');
    await pressKey(page, 'Space');
    await sleep(500);
    now = await lookNow();
    expect(now.look === 'sharp' && now.shown === 'sharp', `L after crt gives ${now.look} (${now.shown}), not sharp`);
    // Paused, the picture on screen stays.
    await addDecoder(page);
    const clock = (await stats(page)).frameClock;
    const [shot] = nativeShots(['--choice', '0', '--from-scene', '4'], [clock]);
    const seen = await compareWithNative(page, shot);
    expect(seen === 1, `sharp at frame clock ${clock}: ${(seen * 100).toFixed(1)} % of the native pixels`);

    await page.click('#look');
    await sleep(500);
    now = await lookNow();
    const frame = await page.$eval('#canvas', (c) => JSON.parse(c.dataset.layout).frame);
    expect(now.look === 'auto' && now.shown === 'crt, 400 scanlines',
           `the button after sharp gives ${now.look} (${now.shown}), not auto with 400 scanlines`);
    expect(now.canvas[0] === frame[2] && now.canvas[1] === frame[3] && now.picture.frameClock === clock,
           `the CRT canvas is ${now.canvas} for the frame ${frame}, at frame clock ${now.picture.frameClock}`);
    // The canvas against the native picture framed by the program.
    const diff = await page.evaluate(async (png, frame) => {
      const image = await window.orbTestDecode(png), p = window.orbStats.look.picture;
      const [, , width, height] = frame;
      const source = document.getElementById('canvas'), c = document.createElement('canvas');
      c.width = width;
      c.height = height;
      const context = c.getContext('2d');
      context.drawImage(source, 0, 0);
      const got = context.getImageData(0, 0, width, height).data;
      const rgba = Module._malloc(image.data.length), out = Module._malloc(width * height * 4);
      HEAPU8.set(image.data, rgba);
      Module._orb_frame_look(rgba, p.width, p.height, p.border, p.pixelsPerClock, p.shiftRight, 2, width, height, out);
      const want = HEAPU8.slice(out, out + width * height * 4);
      Module._free(rgba);
      Module._free(out);
      let sum = 0, most = 0;
      const rows = [0, 0];
      for (let i = 0; i < want.length; i += 4) {
        for (let k = 0; k < 3; ++k) {
          const d = Math.abs(want[i + k] - got[i + k]);
          sum += d;
          most = Math.max(most, d);
        }
      }
      // Scanlines: across the middle of the picture, rows between lines are
      // darker than the line's middle next to them.
      const light = (y) => {
        let total = 0;
        for (let i = y * width * 4; i < (y + 1) * width * 4; i += 4) total += got[i] + got[i + 1] + got[i + 2];
        return total;
      };
      for (let y = height / 2 - 30; y < height / 2 + 30; ++y) {
        rows[light(y) < 0.8 * Math.max(light(y - 1), light(y + 1)) ? 1 : 0] += 1;
      }
      return { mean: sum / (want.length * 0.75), most, darkRows: rows[1] };
    }, shot, frame);
    if (painter === 'native') {
      expect(diff.most === 0, `the CRT canvas differs from the framed native picture by up to ${diff.most} (mean ${diff.mean.toFixed(3)})`);
    } else {
      expect(diff.mean < 1, `the shader's CRT differs from the program's by ${diff.mean.toFixed(2)} on average (up to ${diff.most})`);
    }
    expect(diff.darkRows >= 24, `no scanlines: ${diff.darkRows} dark rows in 60`);

    await page.click('#link');
    const link = (await stats(page)).link;
    expect(/[?&]look=auto(&|#)/.test(link) && link.split('look=').length === 2, `the link to this moment is ${link}`);
    await closePage(page);
  });
}

check('Space holds the frame clock and the audio clock, "." steps one refresh, and Left, Right, Page Down and ' +
      'Page Up land on the native run\'s picture at their frame clock', async (browser) => {
  const page = await open(browser, '?scene=3&choice=1');
  await pressKey(page, 'KeyA');  // lets the sound start; the show ignores it
  await page.waitForFunction(() => window.orbStats.soundHeardFrames > 96000, { timeout: 20000 });
  await pressKey(page, 'Space');
  await sleep(400);
  const held = await stats(page);
  await sleep(1000);
  const still = await stats(page);
  expect(held.paused, 'Space did not pause');
  expect(still.frameClock === held.frameClock, `paused, the frame clock moved from ${held.frameClock} to ${still.frameClock}`);
  expect(still.audioTime === held.audioTime && still.soundHeardFrames === held.soundHeardFrames,
         'paused, the audio clock moved on');
  await pressKey(page, 'Period');
  await sleep(300);
  const stepped = (await stats(page)).frameClock - still.frameClock;
  expect(stepped >= 1 && stepped <= 2, `"." moved the frame clock ${stepped} ticks, not one refresh`);

  // Paused, each seek's first picture stays on screen: read back at its
  // own size, with its frame clock.
  const map = held.map, step = Math.round(5 * map.ticksPerSecond);
  const sceneStart = (n) => map.scenes[n - 1].start;
  const seeks = [
    { key: 'ArrowRight', lands: (from) => [from + step, from + step + 2] },
    { key: 'ArrowLeft', lands: (from) => [from - step, from - step + 2] },
    { key: 'PageDown', scene: 4, lands: () => [sceneStart(4), sceneStart(4) + 2] },
    { key: 'PageUp', scene: 3, lands: () => [sceneStart(3), sceneStart(3) + 2] },
  ];
  const landed = [];
  for (const seek of seeks) {
    const before = await stats(page);
    await pressKey(page, seek.key);
    await page.waitForFunction((n) => window.orbStats.seekMs.length > n, { timeout: 10000 }, before.seekMs.length);
    await sleep(300);
    const after = await stats(page);
    const [low, high] = seek.lands(before.frameClock);
    expect(after.frameClock >= low && after.frameClock <= high && (!seek.scene || after.scene === seek.scene),
           `${seek.key} from ${before.frameClock} landed at ${after.frameClock} (scene ${after.scene}), not ${low}..${high}`);
    landed.push({ key: seek.key, clock: after.frameClock });
    await page.evaluate((i) => {
      const c = document.getElementById('canvas'), copy = document.createElement('canvas');
      copy.width = c.width;
      copy.height = c.height;
      copy.getContext('2d').drawImage(c, 0, 0);
      (window.orbTestLandings ||= [])[i] = copy;
    }, landed.length - 1);
  }
  const shots = nativeShots(['--choice', '1', '--to-scene', '4'], landed.map((l) => l.clock));
  await addDecoder(page);
  for (let i = 0; i < landed.length; ++i) {
    // The canvas as it was at that landing.
    await page.evaluate((i) => {
      const c = document.getElementById('canvas'), kept = window.orbTestLandings[i];
      c.width = kept.width;
      c.height = kept.height;
      c.getContext('2d').drawImage(kept, 0, 0);
    }, i);
    const same = await compareWithNative(page, shots[i]);
    expect(same === 1, `${landed[i].key}: the picture at frame clock ${landed[i].clock} is ` +
                       (same < 0 ? 'of another size than' : `${(same * 100).toFixed(2)} % of`) + ' the native one');
  }
  await pressKey(page, 'Space');
  await sleep(600);
  expect((await stats(page)).frameClock > landed.at(-1).clock + 20, 'Space did not go on');
  await closePage(page);
});

check('on a phone, a tap on "with music" starts the show with its sound; the picture fills the width, turned the ' +
      'screen, and nothing is cut off or speaks of F11', async (browser) => {
  const phone = { width: 375, height: 667, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
  const page = await open(browser, '', phone);
  await page.waitForFunction(() => window.orbStats && window.orbStats.keyWaits > 0, { timeout: 20000 });
  await page.tap('#with-music');
  await page.waitForFunction(() => window.orbStats.audioState === 'running' && window.orbStats.soundHeardFrames > 0 &&
                             window.orbStats.frameClock > 30, { timeout: 20000 });
  // The bar stands a while after the show starts; a tap brings it back.
  const showBar = async () => {
    if (await page.$eval('#bar', (b) => b.classList.contains('faded'))) await page.tap('#screen');
    await sleep(600);
    expect(!(await page.$eval('#bar', (b) => b.classList.contains('faded'))), 'a tap does not bring the bar back');
  };
  const fits = () => page.evaluate(() => {
    const problems = [];
    for (const e of document.querySelectorAll('#bar, #bar *, #status')) {
      if (e.closest('[hidden]') || !e.getClientRects().length || e.closest('svg')) continue;
      const r = e.getBoundingClientRect();
      if (r.left < -0.5 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5) problems.push(`${e.id || e.tagName} outside`);
      if (e.scrollWidth > e.clientWidth + 1 && getComputedStyle(e).overflow !== 'visible') problems.push(`${e.id || e.tagName} cut`);
    }
    if (document.body.innerText.includes('F11')) problems.push('F11 is named');
    return problems;
  });
  expect(await visible(page, '#bar'), 'no bar on the phone');
  await showBar();
  let problems = await fits();
  expect(problems.length === 0, `portrait: ${problems.join(', ')}`);
  const width = await page.$eval('#frame', (e) => e.getBoundingClientRect().width);
  expect(Math.abs(width - 375) < 1, `portrait: the picture is ${width} px wide in 375`);
  const clock = (await stats(page)).frameClock;
  await page.setViewport({ ...phone, width: 667, height: 375 });
  await showBar();
  problems = await fits();
  expect(problems.length === 0, `landscape: ${problems.join(', ')}`);
  const height = await page.$eval('#frame', (e) => e.getBoundingClientRect().height);
  expect(Math.abs(height - 375) < 1, `landscape: the picture is ${height} px high in 375`);
  expect((await stats(page)).frameClock > clock + 30, 'turned, the show stopped');
  await closePage(page);
});

check('#t= and ?scene= by name start where they say; the link to the moment says it again; at its end the show ' +
      'plays again from a scene', async (browser) => {
  const table = [
    { query: '?choice=0#t=1:23.4', clock: (m) => Math.round(83.4 * m.ticksPerSecond) },
    { query: '?choice=0&t=50', clock: (m) => Math.round(50 * m.ticksPerSecond) },
    { query: '?choice=0&scene=plasma', clock: (m) => m.scenes[3].start, scene: 4 },
  ];
  for (const row of table) {
    const page = await open(browser, row.query);
    await page.waitForFunction(() => window.orbStats.firstRunning, { timeout: 20000 });
    const s = await stats(page);
    const want = row.clock(s.map);
    expect(s.firstRunning.frameClock >= want && s.firstRunning.frameClock <= want + 2 &&
           (!row.scene || s.firstRunning.scene === row.scene),
           `${row.query} started at frame clock ${s.firstRunning.frameClock}, scene ${s.firstRunning.scene}, not ${want}`);
    if (row === table[0]) {
      await pressKey(page, 'Space');
      await sleep(300);
      await page.click('#link');
      const link = (await stats(page)).link, clock = (await stats(page)).frameClock;
      const t = link.match(/^[^?#]*\?choice=0#t=(\d+):(\d\d\.\d)$/);
      expect(t && Math.abs((Number(t[1]) * 60 + Number(t[2])) * s.map.ticksPerSecond - clock) <= 4,
             `the link to frame clock ${clock} is ${link}`);
    }
    await closePage(page);
  }
  // The last scene, a few seconds long; then scene 10 from the list.
  const page = await open(browser, '?choice=0&scene=11');
  await page.waitForFunction(() => window.orbStats.ended !== null, { timeout: 60000, polling: 200 });
  await page.click('#end-scenes li:nth-child(10) button');
  await page.waitForFunction(() => window.orbStats.firstRunning, { timeout: 20000 });
  const s = await stats(page);
  expect(s.firstRunning.scene === 10 && s.ended === null, `from the list, the show went to scene ${s.firstRunning.scene}`);
  await closePage(page);
});

check('a tab in the background costs nothing and comes back where it was, its sound in step', async (browser) => {
  const page = await open(browser, '?scene=2&choice=1', { width: 640, height: 520 });
  await pressKey(page, 'KeyA');  // a key press lets the sound start; the show ignores it
  await page.waitForFunction(() => window.orbStats.soundHeardFrames > 24000, { timeout: 20000 });
  // The show's renderer is the one that works while it plays.
  const working = rendererSeconds(browser);
  await sleep(500);
  const show = [...rendererSeconds(browser)].sort((a, b) => (b[1] - (working.get(b[0]) || 0)) -
                                                        (a[1] - (working.get(a[0]) || 0)))[0][0];
  const other = await browser.newPage();
  await other.bringToFront();
  expect(await page.evaluate(() => document.visibilityState) === 'hidden', 'the show\'s tab is not hidden');
  const c0 = (await stats(page)).frameClock;
  await sleep(1000);
  // CPU time comes in ticks of 10 ms: over 4 s, two stray ticks (a
  // collection, a timer of the browser's) are 0.5 %, where the show playing
  // takes thirty times that.
  const cpu0 = rendererSeconds(browser, show), t0 = Date.now();
  await sleep(4000);
  const busy = 100 * (rendererSeconds(browser, show) - cpu0) / ((Date.now() - t0) / 1000);
  expect(busy <= 0.5, `hidden, the show's renderer took ${busy.toFixed(2)} % of a core`);
  await page.bringToFront();
  await other.close();
  const before = await stats(page);
  // The last picture drawn before the tab was hidden may be some refreshes
  // behind the moment the show stopped at (a hidden tab gets no display
  // frames, and a busy host draws late): five seconds would be 350 ticks.
  expect(Math.abs(before.frameClock - c0) <= 20, `hidden, the show moved from ${c0} to ${before.frameClock}`);
  await sleep(2000);
  const after = await stats(page);
  const moved = after.frameClock - before.frameClock;
  expect(moved > 100 && moved < 150, `back, the show moved ${moved} ticks in 2 s`);
  expect(after.soundLateFrames === 0, `${after.soundLateFrames} sound frames came too late`);
  expect(after.soundHeardFrames - before.soundHeardFrames > 48000 * 1.5, 'back, the sound did not go on');
  await closePage(page);
});

// The bar wakes on a move of the mouse.
async function wakeBar(page) {
  await page.mouse.move(500, 300);
  await page.mouse.move(520, 320);
  await sleep(200);
}

check('the sound starts as the address says; S and the bar\'s control change it as the show plays (the program ' +
      'says so, and at width 0 both sides are the same), keys on the control are its own, and the link keeps it',
      async (browser) => {
  const page = await open(browser, '?choice=1&scene=3&sound=card&stereo-separation=0&crossfeed=light');
  // Every piece of sound the program hands over: loud or silent, the same
  // on both sides or not, and the sound in force when it came.
  await page.waitForFunction(() => window.Module && Module.orbPage, { timeout: 20000 });
  await page.evaluate(() => {
    const pieces = window.orbTestPieces = [];
    const handOver = Module.orbPage.sound;
    Module.orbPage.sound = (samples, ms) => {
      let mono = true, loud = false;
      for (let i = 0; i < samples.length; i += 2) {
        if (samples[i] !== samples[i + 1]) mono = false;
        if (samples[i]) loud = true;
      }
      pieces.push({ mono, loud, ...window.orbStats.sound });
      handOver(samples, ms);
    };
  });
  const pieces = (want) => page.evaluate((w) => window.orbTestPieces.filter((p) => p.loud &&
    Object.entries(w).every(([k, v]) => p[k] === v)), want);
  const inForce = (want) => page.waitForFunction((w) => window.orbStats.sound &&
    Object.entries(w).every(([k, v]) => window.orbStats.sound[k] === v), { timeout: 5000 }, want)
    .catch(async () => { throw new Error(`not in force: ${JSON.stringify(want)} (${JSON.stringify((await stats(page)).sound)})`); });
  const controls = () => page.evaluate(() => ['sound-profile', 'stereo-separation', 'crossfeed']
    .map((id) => document.getElementById(id).value).join(' '));

  await pressKey(page, 'KeyA');  // lets the sound start; the show ignores it
  await page.waitForFunction(() => window.orbStats.soundHeardFrames > 24000, { timeout: 20000 });
  await inForce({ profile: 'card', stereoSeparation: 0, crossfeed: 'light' });
  expect(await controls() === 'card 0 light', `from the address, the control shows ${await controls()}`);
  const narrow = await pieces({ stereoSeparation: 0 });
  expect(narrow.length > 10 && narrow.every((p) => p.mono), 'at width 0 the sides differ');

  await pressKey(page, 'KeyS');
  await inForce({ profile: 'clean', stereoSeparation: 0, crossfeed: 'light' });
  expect(await controls() === 'clean 0 light', `after S the control shows ${await controls()}`);

  await wakeBar(page);
  await page.click('#sound-settings');
  expect(await visible(page, '#sound-panel') &&
         await page.evaluate(() => document.activeElement.id) === 'sound-profile', 'the sound control did not open');
  await page.focus('#stereo-separation');
  await pressKey(page, 'End');
  await inForce({ stereoSeparation: 200 });
  await sleep(300);
  const wide = await pieces({ stereoSeparation: 200 });
  expect(wide.some((p) => !p.mono), 'at width 200 both sides are the same');
  // Home and the arrows move the slider, not the show.
  const before = await stats(page);
  await pressKey(page, 'Home');
  await inForce({ stereoSeparation: 0 });
  for (let i = 0; i < 3; ++i) await pressKey(page, 'ArrowRight');
  await inForce({ stereoSeparation: 3 });
  const after = await stats(page);
  expect(after.seekMs.length === before.seekMs.length && after.scene === 3, 'a key on the slider drove the show');
  await page.select('#crossfeed', 'normal');
  await inForce({ profile: 'clean', stereoSeparation: 3, crossfeed: 'normal' });
  await page.focus('#crossfeed');
  await pressKey(page, 'Escape');
  await sleep(200);
  expect(!(await visible(page, '#sound-panel')) && (await stats(page)).ended === null,
         'Esc on the control did not just close it');

  await page.click('#link');
  const link = (await stats(page)).link;
  expect(/^[^?#]*\?choice=1&stereo-separation=3&crossfeed=normal#t=\d+:\d\d\.\d$/.test(link),
         `the link keeps another sound: ${link}`);
  const help = await page.$$eval('#help tr', (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));
  expect(help.some(([key, what]) => key === 'S' && what.includes('sound')), 'the help does not name S');
  await closePage(page);
});

check('?kiosk: the first click starts the show in full screen; no controls and no cursor, every key but Esc ' +
      'ignored, the screen kept awake (again when the tab is shown again), and the show begins again after its end',
      async (browser) => {
  // A wake lock as the browser gives it, let go when the tab is hidden.
  const page = await open(browser, '?kiosk&scene=2&to-scene=2', undefined, (p) => p.evaluateOnNewDocument(() => {
    window.orbTestLocks = [];
    const request = async (type) => {
      const lock = { type, released: false, async release() { lock.released = true; } };
      document.addEventListener('visibilitychange', () => { if (document.hidden) lock.released = true; });
      window.orbTestLocks.push(lock);
      return lock;
    };
    Object.defineProperty(navigator, 'wakeLock', { value: { request }, configurable: true });
  }));
  await page.waitForFunction(() => window.orbStats && window.orbStats.kiosk.waiting, { timeout: 20000 });
  expect((await stats(page)).firstPictureMs === null, 'the kiosk plays before the first gesture');
  await page.mouse.click(512, 400);
  await page.waitForFunction(() => window.orbStats.firstRunning && window.orbStats.audioState === 'running',
                             { timeout: 30000 });
  const shown = await page.evaluate(() => {
    const seen = [...document.querySelectorAll('button, input, select, [tabindex], #bar')]
      .filter((e) => !e.closest('[hidden]') && e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden');
    const cursors = [[5, 5], [512, 400], [1000, 790]].map(([x, y]) => getComputedStyle(document.elementFromPoint(x, y)).cursor);
    return { seen: seen.map((e) => e.id || e.tagName), cursors, fullScreen: !!document.fullscreenElement };
  });
  expect(shown.seen.length === 0, `the kiosk shows ${shown.seen.join(', ')}`);
  expect(shown.cursors.every((c) => c === 'none'), `the cursor is ${shown.cursors.join(', ')}`);
  expect(shown.fullScreen, 'the click did not enter full screen');

  const before = await stats(page);
  for (const key of ['Space', 'ArrowRight', 'PageUp', 'KeyS', 'F1', 'Tab', 'Digit0']) await pressKey(page, key);
  await sleep(500);
  const after = await stats(page);
  expect(!after.paused && after.seekMs.length === 0 && after.frameClock > before.frameClock &&
         after.sound.profile === 'clean' && !(await visible(page, '#help')), 'a key other than Esc was heard');

  const locks = () => page.evaluate(() => window.orbTestLocks.map((l) => l.type));
  expect((await locks()).join() === 'screen', `wake locks asked for: ${await locks()}`);
  const other = await browser.newPage();
  await other.bringToFront();
  await sleep(300);
  await page.bringToFront();
  await other.close();
  await sleep(300);
  expect((await locks()).join() === 'screen,screen', `shown again, wake locks asked for: ${await locks()}`);

  // Scene 2 is six seconds long; the next pass plays it again.
  await page.waitForFunction(() => {
    const s = window.orbStats, t = (window.orbTestPass ||= { highest: 0, again: false });
    if (s.frameClock !== null && s.frameClock < t.highest - 100) t.again = true;
    t.highest = Math.max(t.highest, s.frameClock || 0);
    return t.again && s.scene === 2 && s.ended === null;
  }, { timeout: 90000, polling: 200 });
  await pressKey(page, 'Escape');
  await page.waitForFunction(() => window.orbStats.ended !== null, { timeout: 5000 });
  const end = await page.evaluate(() => ({ kiosk: document.documentElement.classList.contains('kiosk'),
                                           released: window.orbTestLocks.every((l) => l.released) }));
  expect((await stats(page)).ended === 0 && !end.kiosk && end.released && await visible(page, '#again'),
         'Esc did not end the kiosk');
  await closePage(page);
});

check('?kiosk without a wake lock says so once in the console and nothing on the page', async (browser) => {
  const told = [];
  const page = await open(browser, '?kiosk&choice=0', undefined, async (p) => {
    p.on('console', (m) => { if (/screen may go to sleep/.test(m.text())) told.push(m.text()); });
    await p.evaluateOnNewDocument(() => { delete Navigator.prototype.wakeLock; });
  });
  await page.waitForFunction(() => window.orbStats && window.orbStats.kiosk.waiting, { timeout: 20000 });
  await page.keyboard.press('KeyA');
  await page.waitForFunction(() => window.orbStats.firstRunning, { timeout: 30000 });
  const other = await browser.newPage();
  await other.bringToFront();
  await page.bringToFront();
  await other.close();
  await sleep(300);
  const text = await page.evaluate(() => document.body.innerText.trim());
  expect(told.length === 1, `the console was told ${told.length} times`);
  expect(!/sleep|awake|lock/i.test(text), `the page says: ${text}`);
  await closePage(page);
});

check('a bad address gets its one line in the middle with a way to the plain page, and no show', async (browser) => {
  const long = 'x'.repeat(100000);
  const table = [
    { query: '?scene=12', says: "?scene= takes a scene number 1..11, not '12'" },
    { query: '?scene=nowhere', says: '?scene= takes a scene number 1..11 or name (ball-cloud, ' },
    { query: '?choice=9', says: "?choice= takes 0..7 or esc, not '9'" },
    { query: '?scene=4&scene=5', says: '?scene= is given twice' },
    { query: '?speed=2', says: "the page takes no 'speed': it takes ?scene=, ?t= (or #t=), " },
    { query: '?headless', says: "the page takes no 'headless'" },
    { query: '?full-stereo=yes', says: "?full-stereo takes no value, not 'yes'" },
    { query: '?look=round', says: "?look= takes sharp, crt or auto, not 'round'" },
    { query: '?t=1:99', says: "?t= takes seconds (83.4), m:ss.s (1:23.4) or a frame clock (5000c), not '1:99'" },
    { query: '#t=99:00', says: "#t= '99:00' is outside the show" },
    { query: '?t=5&scene=2', says: '?t= and ?scene= both say where the show starts: give one' },
    { query: '?choice=' + long, says: `?choice= takes 0..7 or esc, not '${long.slice(0, 32)}\u2026'` },
    { query: '', hide: 'WebAssembly', says: 'This browser cannot play the show: it lacks WebAssembly.' },
    { query: '', hide: 'AudioWorkletNode', says: 'This browser cannot play the show: it lacks AudioWorklet' },
    { query: '', hide: 'WebAssembly.validate', says: 'This browser cannot play the show: it lacks WebAssembly\'s vector' },
  ];
  for (const row of table) {
    const page = await browser.newPage();
    // A browser without vector instructions validates no module using them.
    if (row.hide === 'WebAssembly.validate') await page.evaluateOnNewDocument(() => { WebAssembly.validate = () => false; });
    else if (row.hide) await page.evaluateOnNewDocument((name) => { delete window[name]; }, row.hide);
    await page.goto(pageUrl + row.query);
    const name = row.query.slice(0, 40) || 'no ' + row.hide;
    await page.waitForFunction(() => !document.getElementById('message').hidden, { timeout: 10000 })
      .catch(() => { throw new Error(`${name}: no message`); });
    const m = await page.$eval('#message', (e) => ({ line: e.firstChild.textContent, link: e.querySelector('a')?.href,
                                                     rect: e.getBoundingClientRect().toJSON() }));
    expect(m.line.startsWith(row.says) && !/[\n\r]/.test(m.line) && m.line.length < 400,
           `${name}: the page says "${m.line.slice(0, 100)}"`);
    expect(m.link === pageUrl, `${name}: the way back goes to ${m.link}`);
    expect(Math.abs(m.rect.top + m.rect.height / 2 - 300) < 100, `${name}: the line is not in the middle`);
    for (const control of ['#bar', '#start', '#canvas']) expect(!(await visible(page, control)), `${name}: ${control} shows`);
    await page.close();
  }
  // Taken as the command line takes it: --choice ESC leaves at once.
  const page = await open(browser, '?choice=ESC');
  await page.waitForFunction(() => window.orbStats.ended !== null, { timeout: 20000 });
  expect((await stats(page)).ended === 0 && await visible(page, '#again'), '?choice=ESC did not end the show');
  await closePage(page);
});

(async () => {
  const browser = await puppeteer.launch({
    executablePath: process.env.ORB_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // As root Chromium needs --no-sandbox. Sound waits for a key press, as
    // in any browser.
    args: ['--no-sandbox', '--autoplay-policy=document-user-activation-required'],
  });
  let passed = 0, failed = 0;
  const only = process.env.ORB_PAGE_TEST;  // a part of a case's name: that case alone
  for (const c of cases.filter((c) => !only || c.name.includes(only))) {
    try {
      await c.fn(browser);
      ++passed;
      console.log(`ok: ${c.name}`);
    } catch (error) {
      ++failed;
      console.log(`FAILED: ${c.name}: ${error.message}`);
    }
  }
  await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})();
