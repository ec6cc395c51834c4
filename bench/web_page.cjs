// The page's figures in headless Chromium, served from 127.0.0.1:
//   node web_page.cjs ORB_HTML [SECONDS [SCENE]]
// page weight (gzip), first picture after the page starts loading, the
// tab's CPU while the show plays (the renderer process from /proc, and all
// of Chromium's processes), and how far pictures were shown from their
// sound. SECONDS (default: the whole show) cuts the run short; SCENE
// starts the show at that scene (1 to 11).
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const [html, secondsArg, sceneArg] = process.argv.slice(2);
if (!html || (secondsArg !== undefined && !/^[1-9][0-9]{0,4}$/.test(secondsArg)) ||
    (sceneArg !== undefined && !/^([1-9]|1[01])$/.test(sceneArg))) {
  console.error('usage: node web_page.cjs ORB_HTML [SECONDS [SCENE 1..11]]');
  process.exit(2);
}
const limitMs = secondsArg ? Number(secondsArg) * 1000 : Infinity;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const ticks = 100;  // USER_HZ

// User and system seconds from the text of a /proc stat file (the name in
// parentheses may hold spaces and parentheses itself).
function statSeconds(stat) {
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) / ticks;
}
function cpuSeconds(pid) {
  try { return statSeconds(fs.readFileSync(`/proc/${pid}/stat`, 'utf8')); } catch { return 0; }
}
const cpuOf = (pids) => pids.reduce((sum, pid) => sum + cpuSeconds(pid), 0);
function descendants(pid) {
  const all = [];
  const walk = (p) => {
    all.push(p);
    let children = '';
    try { children = fs.readFileSync(`/proc/${p}/task/${p}/children`, 'utf8'); } catch {}
    for (const c of children.split(' ').filter(Boolean)) walk(Number(c));
  };
  walk(pid);
  return all;
}
// CPU seconds of each thread of these processes, by thread name.
function threadSeconds(pids) {
  const byName = {};
  for (const pid of pids) {
    let tasks = [];
    try { tasks = fs.readdirSync(`/proc/${pid}/task`); } catch {}
    for (const task of tasks) {
      try {
        const stat = fs.readFileSync(`/proc/${pid}/task/${task}/stat`, 'utf8');
        const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
        byName[name] = (byName[name] || 0) + statSeconds(stat);
      } catch {}
    }
  }
  return byName;
}
const isType = (type) => (pid) => {
  try { return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(`--type=${type}`); } catch { return false; }
};

// What a bare display frame costs on this host now: a 1x1 canvas changed
// on every frame, in a page of its own. The host's speed moves a run's
// figures up to threefold; the page's cost beside this one moves much less.
const kBarePage = 'data:text/html,<canvas width=1 height=1></canvas><script>const c = document.querySelector(' +
  '"canvas").getContext("2d"); let n = 0; (function f() { c.fillStyle = n++ % 2 ? "red" : "blue"; ' +
  'c.fillRect(0, 0, 1, 1); requestAnimationFrame(f); })();</script>';
async function bareFrameCost(browser) {
  // Every renderer is counted: the others are idle meanwhile.
  const page = await browser.newPage();
  await page.goto(kBarePage);
  await sleep(1000);
  const mine = descendants(browser.process().pid).filter(isType('renderer'));
  const t0 = Date.now(), c0 = cpuOf(mine);
  await sleep(5000);
  const cost = 100 * (cpuOf(mine) - c0) / ((Date.now() - t0) / 1000);
  await page.close();
  return cost;
}

(async () => {
  const gzip = zlib.gzipSync(fs.readFileSync(html), { level: 9 }).length;
  const server = spawn(process.execPath, [path.join(__dirname, '../scripts/web-serve.cjs'), path.dirname(html), '0']);
  const url = await new Promise((resolve) => server.stdout.once('data', (d) => resolve(String(d).trim())));
  const browser = await puppeteer.launch({
    executablePath: process.env.ORB_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
  });
  const bareBefore = await bareFrameCost(browser);
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 800 });
  await page.goto(url + '?choice=1' + (sceneArg ? `&scene=${sceneArg}` : ''));
  await page.waitForFunction(() => window.orbStats && window.orbStats.firstPictureMs !== null, { timeout: 20000 });
  const first = await page.evaluate(() => window.orbStats.firstPictureMs);
  // From the first scene's sound on.
  await page.waitForFunction(() => window.orbStats.soundHeardFrames > 0, { timeout: 30000 });
  const pids = descendants(browser.process().pid);
  const renderer = pids.filter(isType('renderer')), gpu = pids.filter(isType('gpu-process'));
  const cpu = () => ({ renderer: cpuOf(renderer), gpu: cpuOf(gpu), all: cpuOf(descendants(browser.process().pid)) });
  const start = { t: Date.now(), ...cpu(), threads: threadSeconds(renderer), gpuThreads: threadSeconds(gpu) };
  // The threads are read while the show still plays: the renderer's audio
  // threads end with the show.
  let threads = start.threads, gpuThreads = start.gpuThreads, threadsAt = start.t;
  while (Date.now() - start.t < limitMs && (await page.evaluate(() => window.orbStats.ended)) === null) {
    threads = threadSeconds(renderer);
    gpuThreads = threadSeconds(gpu);
    threadsAt = Date.now();
    await sleep(500);
  }
  const end = { t: Date.now(), ...cpu() };
  const s = await page.evaluate(() => window.orbStats);
  const wall = (end.t - start.t) / 1000;
  const percent = (a, b) => (100 * (b - a) / wall).toFixed(1);
  console.log(`page weight          ${(gzip / 1024).toFixed(0)} KiB gzip (target <= 700 KB)`);
  console.log(`first picture        ${first.toFixed(0)} ms after the page started loading (target <= 1000 ms)`);
  console.log(`CPU while playing    renderer ${percent(start.renderer, end.renderer)} % of a core (target <= 10 %), ` +
              `GPU process ${percent(start.gpu, end.gpu)} %, all of Chromium ${percent(start.all, end.all)} %, ` +
              `over ${wall.toFixed(0)} s (load average ${require('os').loadavg()[0].toFixed(1)})`);
  const threadWall = (threadsAt - start.t) / 1000;
  const busiest = (now, then) => Object.entries(now).map(([name, seconds]) => [name, seconds - (then[name] || 0)])
    .filter(([, seconds]) => seconds > 0).sort((a, b) => b[1] - a[1]).slice(0, 5)
    .map(([name, seconds]) => `${name} ${(100 * seconds / threadWall).toFixed(1)} %`).join(', ');
  console.log(`renderer's threads   ${busiest(threads, start.threads)}`);
  console.log(`GPU process threads  ${busiest(gpuThreads, start.gpuThreads)}`);
  await page.close();
  const bareAfter = await bareFrameCost(browser), bare = (bareBefore + bareAfter) / 2;
  console.log(`a bare frame         ${bare.toFixed(1)} % (a 1x1 canvas changed 60 times a second, before and after: ` +
              `${bareBefore.toFixed(1)} and ${bareAfter.toFixed(1)} %); the renderer's share is ` +
              `${((end.renderer - start.renderer) / wall * 100 / bare).toFixed(2)} times that`);
  console.log(`picture to sound     at most ${s.maxPictureOffsetMs.toFixed(1)} ms, mean ` +
              `${(s.sumPictureOffsetMs / s.pictures).toFixed(1)} ms over ${s.pictures} pictures` +
              ` (${s.drawn} drawn by ${s.painter}, the rest repeats) (target <= 14.3 ms); ` +
              `${s.soundLateFrames} sound frames too late of ${s.soundHeardFrames} heard; delay ${s.delayMs.toFixed(0)} ms`);
  await browser.close();
  server.kill();
})();
