// What the page's benchmarks share: the tab's size, the page served from
// 127.0.0.1, headless Chromium, and the bare display frame every figure is
// set beside.
'use strict';
const { spawn } = require('child_process');
const path = require('path');
const puppeteer = require('puppeteer-core');

// ORB_BENCH_SIZE=WIDTHxHEIGHT, 1024x800 unless set; a bad one ends the run.
function benchViewport() {
  const size = (process.env.ORB_BENCH_SIZE || '1024x800').match(/^([1-9][0-9]{2,3})x([1-9][0-9]{2,3})$/);
  if (!size) {
    console.error(`ORB_BENCH_SIZE is WIDTHxHEIGHT (100 to 9999 each), not '${process.env.ORB_BENCH_SIZE}'`);
    process.exit(2);
  }
  return { width: Number(size[1]), height: Number(size[2]) };
}

// The files of `folder` served on 127.0.0.1: the server and its address.
async function serveFolder(folder) {
  const server = spawn(process.execPath, [path.join(__dirname, '../scripts/web-serve.cjs'), folder, '0']);
  const url = await new Promise((resolve) => server.stdout.once('data', (d) => resolve(String(d).trim())));
  return { server, url };
}

// Sound plays without a key press: the benchmarks press none.
const launchChromium = () => puppeteer.launch({
  executablePath: process.env.ORB_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});

// What a bare display frame costs on this host now: a 1x1 canvas changed
// on every frame, in a page of its own. The host's speed moves a run's
// figures up to threefold; a page's cost beside this one, measured in
// turn, moves much less.
const kBarePage = 'data:text/html,<canvas width=1 height=1></canvas><script>const c = document.querySelector(' +
  '"canvas").getContext("2d"); let n = 0; (function f() { c.fillStyle = n++ % 2 ? "red" : "blue"; ' +
  'c.fillRect(0, 0, 1, 1); requestAnimationFrame(f); })();</script>';

module.exports = { benchViewport, serveFolder, launchChromium, kBarePage };
