// The page's figures in headless Chromium, served from 127.0.0.1:
//   node web_page.cjs ORB_HTML [SECONDS [SCENE]]
// page weight (gzip), first picture after the page starts loading, the
// tab's CPU while the show plays (the renderer process from /proc, and all
// of Chromium's processes) beside a bare display frame's, the display
// frames asked for, how far pictures were shown from their sound; then, in
// a second run, the tab's CPU while hidden, twenty seeks from the bar and
// how far a pause lets the picture move. SECONDS (default: the whole show)
// cuts the run short; SCENE starts the show at that scene (1 to 11).
// ORB_DRAW=screen|native|enlarged|webgl chooses how the picture is drawn, ORB_LOOK=sharp|crt|auto the
// look (?look=), ORB_BENCH_SIZE=WIDTHxHEIGHT the tab's size (1024x800); ORB_BENCH_PLAY_ONLY=1
// leaves out the second run.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { cpuSeconds, cpuOf, descendants, threadSeconds, isType } = require('../scripts/chromium-cpu.cjs');
const { benchViewport, serveFolder, launchChromium, kBarePage } = require('./page_bench.cjs');

const [html, secondsArg, sceneArg] = process.argv.slice(2);
if (!html || (secondsArg !== undefined && !/^[1-9][0-9]{0,4}$/.test(secondsArg)) ||
    (sceneArg !== undefined && !/^([1-9]|1[01])$/.test(sceneArg))) {
  console.error('usage: node web_page.cjs ORB_HTML [SECONDS [SCENE 1..11]]');
  process.exit(2);
}
const look = process.env.ORB_LOOK ? `&look=${process.env.ORB_LOOK}` : '';
const viewport = benchViewport();
const limitMs = secondsArg ? Number(secondsArg) * 1000 : Infinity;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));


(async () => {
  const gzip = zlib.gzipSync(fs.readFileSync(html), { level: 9 }).length;
  const { server, url } = await serveFolder(path.dirname(html));
  const browser = await launchChromium();
  // The show and a bare page in tabs of their own, measured in turn: a
  // slice of the show (the bare tab hidden, so idle), then a slice of the
  // bare page (the show's tab hidden, so paused), and so on to the end.
  const bare = await browser.newPage();
  await bare.goto(kBarePage);
  const page = await browser.newPage();
  await page.setViewport(viewport);
  if (process.env.ORB_DRAW) await page.evaluateOnNewDocument((d) => { window.orbDraw = d; }, process.env.ORB_DRAW);
  await page.goto(url + '?choice=1' + (sceneArg ? `&scene=${sceneArg}` : '') + look);
  await page.waitForFunction(() => window.orbStats && window.orbStats.firstPictureMs !== null, { timeout: 20000 });
  const first = await page.evaluate(() => window.orbStats.firstPictureMs);
  // From the first scene's sound on.
  await page.waitForFunction(() => window.orbStats.soundHeardFrames > 0, { timeout: 30000 });
  const pids = descendants(browser.process().pid);
  const renderer = pids.filter(isType('renderer')), gpu = pids.filter(isType('gpu-process'));
  const cpu = () => ({ renderer: cpuOf(renderer), gpu: cpuOf(gpu), all: cpuOf(descendants(browser.process().pid)) });
  const played = { seconds: 0, renderer: 0, gpu: 0, all: 0, threads: {}, gpuThreads: {}, displayFrames: 0, drawn: 0 };
  const idle = { seconds: 0, renderer: 0, gpu: 0 };
  const add = (sum, a, b, seconds) => {
    sum.seconds += seconds;
    for (const k of ['renderer', 'gpu', 'all']) if (k in sum) sum[k] += b[k] - a[k];
  };
  const addThreads = (sum, a, b) => {
    for (const [name, seconds] of Object.entries(b)) sum[name] = (sum[name] || 0) + seconds - (a[name] || 0);
  };
  const kShowSlice = 10000, kBareSlice = 4000, kSettle = 700;
  const ended = () => page.evaluate(() => window.orbStats.ended !== null);
  while (played.seconds * 1000 < limitMs && !(await ended())) {
    await page.bringToFront();
    await sleep(kSettle);
    const frames = () => page.evaluate(() => [window.orbStats.displayFrames, window.orbStats.drawn]);
    const fa = await frames();
    const a = { t: Date.now(), ...cpu() }, ta = threadSeconds(renderer), ga = threadSeconds(gpu);
    let tb = ta, gb = ga;
    while (Date.now() - a.t < Math.min(kShowSlice, limitMs - played.seconds * 1000) && !(await ended())) {
      // The threads are read while the show still plays: the renderer's
      // audio threads end with the show.
      tb = threadSeconds(renderer);
      gb = threadSeconds(gpu);
      await sleep(250);
    }
    const b = { t: Date.now(), ...cpu() };
    const fb = await frames();
    played.displayFrames += fb[0] - fa[0];
    played.drawn += fb[1] - fa[1];
    add(played, a, b, (b.t - a.t) / 1000);
    addThreads(played.threads, ta, tb);
    addThreads(played.gpuThreads, ga, gb);
    await bare.bringToFront();
    await sleep(kSettle);
    const c = { t: Date.now(), ...cpu() };
    await sleep(kBareSlice);
    const d = { t: Date.now(), ...cpu() };
    add(idle, c, d, (d.t - c.t) / 1000);
  }
  await bare.close();
  const s = await page.evaluate(() => window.orbStats);
  const share = (sum, k) => 100 * sum[k] / sum.seconds;
  console.log(`page weight          ${(gzip / 1024).toFixed(0)} KiB gzip (target <= 700 KB)`);
  console.log(`first picture        ${first.toFixed(0)} ms after the page started loading (target <= 1000 ms)`);
  console.log(`CPU while playing    renderer ${share(played, 'renderer').toFixed(1)} % of a core, GPU process ` +
              `${share(played, 'gpu').toFixed(1)} %, all of Chromium ${share(played, 'all').toFixed(1)} %, over ` +
              `${played.seconds.toFixed(0)} s of the show (load average ${require('os').loadavg()[0].toFixed(1)})`);
  const busiest = (byName) => Object.entries(byName).filter(([, seconds]) => seconds > 0)
    .sort((a, b) => b[1] - a[1]).slice(0, 5)
    .map(([name, seconds]) => `${name} ${(100 * seconds / played.seconds).toFixed(1)} %`).join(', ');
  console.log(`renderer's threads   ${busiest(played.threads)}`);
  console.log(`GPU process threads  ${busiest(played.gpuThreads)}`);
  console.log(`display frames       ${(played.displayFrames / played.seconds).toFixed(1)} a second for ` +
              `${(played.drawn / played.seconds).toFixed(1)} changed pictures drawn a second, ` +
              `${(100 * s.pixelsPut / s.pixelsDrawn).toFixed(0)} % of their pixels put on screen (the box that changed)`);
  const bareRenderer = share(idle, 'renderer'), bareGpu = share(idle, 'gpu');
  console.log(`a bare frame         renderer ${bareRenderer.toFixed(1)} %, GPU process ${bareGpu.toFixed(1)} % (a 1x1 ` +
              `canvas changed 60 times a second, over ${idle.seconds.toFixed(0)} s in turn with the show)`);
  console.log(`against a bare frame renderer ${(share(played, 'renderer') / bareRenderer).toFixed(2)} times ` +
              `(target <= 1.5), GPU process ${(share(played, 'gpu') / bareGpu).toFixed(2)} times (target <= 1.5)`);
  console.log(`picture to sound     at most ${s.maxPictureOffsetMs.toFixed(1)} ms, mean ` +
              `${(s.sumPictureOffsetMs / s.pictures).toFixed(1)} ms over ${s.pictures} pictures` +
              ` (${s.drawn} drawn by ${s.painter}, the rest repeats) (target <= 14.3 ms); ` +
              `${s.soundLateFrames} sound frames too late of ${s.soundHeardFrames} heard; delay ${s.delayMs.toFixed(0)} ms`);
  const l = s.look;
  const framedBy = l.shown === 'sharp' ? `the ${s.painter} painter`
    : l.by === 'program' ? `the program: ${l.framed} CRT pictures framed, ${(l.framingMs / l.framed).toFixed(1)} ms ` +
                           `each and put on screen in ${(l.puttingMs / l.framed).toFixed(1)} ms`
    : 'the CRT shader';
  console.log(`look                 ${l.look}, showing ${l.shown} at ${viewport.width}x${viewport.height}, drawn by ${framedBy}`);
  await page.close();
  if (!process.env.ORB_BENCH_PLAY_ONLY) await interactive(browser, url);
  await browser.close();
  server.kill();
})();

// A hidden tab, seeks from the bar, a pause: from scene 3.
async function interactive(browser, url) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  if (process.env.ORB_DRAW) await page.evaluateOnNewDocument((d) => { window.orbDraw = d; }, process.env.ORB_DRAW);
  await page.goto(url + '?choice=1&scene=3' + look);
  await page.waitForFunction(() => window.orbStats && window.orbStats.soundHeardFrames > 48000, { timeout: 30000 });
  // The show's renderer is the one that works while it plays.
  const renderers = descendants(browser.process().pid).filter(isType('renderer'));
  const before = renderers.map(cpuSeconds);
  await sleep(1000);
  const show = renderers.map((pid, i) => [pid, cpuSeconds(pid) - before[i]]).sort((a, b) => b[1] - a[1])[0][0];
  const other = await browser.newPage();
  await other.bringToFront();
  await sleep(1000);
  const r0 = cpuSeconds(show), t0 = Date.now();
  await sleep(4000);
  const hidden = 100 * (cpuSeconds(show) - r0) / ((Date.now() - t0) / 1000);
  await page.bringToFront();
  await other.close();
  console.log(`hidden tab           ${hidden.toFixed(2)} % of a core over 4 s, from 1 s after it was hidden ` +
              `(its renderer; target 0 %)`);
  await sleep(1000);
  // Twenty clicks on the progress line, each once the one before has landed.
  const track = await page.$eval('#track', (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.width]; });
  let seed = 7;
  const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  for (let i = 0; i < 20; ++i) {
    const n = await page.evaluate(() => window.orbStats.seekMs.length);
    await page.mouse.move(500, 400);
    await page.mouse.click(track[0] + track[2] * (0.05 + 0.9 * random()), track[1] + 2);
    await page.waitForFunction((k) => window.orbStats.seekMs.length > k, { timeout: 10000 }, n);
    await sleep(300);
  }
  const seeks = (await page.evaluate(() => window.orbStats.seekMs)).slice(-20).sort((a, b) => a - b);
  console.log(`seeks from the bar   median ${((seeks[9] + seeks[10]) / 2).toFixed(0)} ms, fastest ${seeks[0].toFixed(0)}, ` +
              `slowest ${seeks[19].toFixed(0)} ms from the click to the picture on screen (target: median <= 150 ms)`);
  // A pause: how far the frame clock on screen moves after Space.
  const moved = await page.evaluate(async () => {
    const before = window.orbStats.frameClock;
    window.dispatchEvent(new KeyboardEvent('keydown', { code: 'Space', key: ' ' }));
    window.dispatchEvent(new KeyboardEvent('keyup', { code: 'Space', key: ' ' }));
    await new Promise((resolve) => setTimeout(resolve, 1000));
    return window.orbStats.frameClock - before;
  });
  console.log(`pause                the picture on screen moved ${moved} frame-clock ticks after Space ` +
              `(one refresh is one tick; target: within one refresh)`);
  await page.close();
}
