// What any page that shows this show costs headless Chromium at the least:
//   node web_floor.cjs [ROUNDS]
// a picture of the show's size on screen that changes on every display
// frame, with sound playing through an audio worklet, and nothing else (no
// program, no controls), in turn with the bare display frame the page's
// benchmark measures against (bench/web_page.cjs). Three such pages: the
// picture in a canvas of its size on screen, composed as it is; a canvas
// of the native 320x400 scaled by the browser (nearest neighbour); and the
// same with only its top quarter changed, since the compositor redraws
// only the part of the picture that changed.
// ORB_BENCH_SIZE=WIDTHxHEIGHT is the tab's size (1024x800), the picture the
// largest 934x700 of it, as the page places a 320x400 picture.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { cpuOf, descendants, isType } = require('../scripts/chromium-cpu.cjs');
const { benchViewport, serveFolder, launchChromium, kBarePage } = require('./page_bench.cjs');

const rounds = Number(process.argv[2] || 3);
if (!Number.isInteger(rounds) || rounds < 1 || rounds > 100) {
  console.error('usage: node web_floor.cjs [ROUNDS 1..100]');
  process.exit(2);
}
const viewport = benchViewport();
// The 4:3 frame's picture area of a 320x400 mode: 7/8 of the frame's width.
const frameHeight = Math.min(viewport.height, Math.floor(viewport.width * 3 / 4));
const picture = { width: Math.floor(frameHeight * 4 / 3 * 0.9125), height: Math.floor(frameHeight * 0.9125) };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Two pictures of noise, one after the other on every display frame, into
// the top `rows` of a canvas of `canvas` pixels shown at the picture's size;
// a quiet tone.
const floorPage = (canvas, rows = canvas.height) => `<!doctype html><body style="margin:0;background:#000">
<canvas width=${canvas.width} height=${canvas.height} style="position:absolute;left:0;top:0;width:${picture.width}px;
height:${picture.height}px;image-rendering:pixelated"></canvas><script>
const context = document.querySelector('canvas').getContext('2d', { alpha: false });
const noise = (seed) => {
  const image = new ImageData(${canvas.width}, ${canvas.height});
  for (let i = 0; i < image.data.length; ++i) image.data[i] = (seed = (seed * 1103515245 + 12345) >>> 0) >>> 24;
  return image;
};
const images = [noise(1), noise(2)];
let n = 0;
(function frame() { context.putImageData(images[n++ % 2], 0, 0, 0, 0, ${canvas.width}, ${rows}); requestAnimationFrame(frame); })();
const audio = new AudioContext({ sampleRate: 48000, latencyHint: 'playback' });
const tone = "registerProcessor('tone', class extends AudioWorkletProcessor { process(i, [[l, r]]) {" +
  "for (let k = 0; k < l.length; ++k) l[k] = r[k] = 0.05 * Math.sin((currentFrame + k) / 20); return true; } });";
audio.audioWorklet.addModule('data:text/javascript,' + encodeURIComponent(tone)).then(() => {
  new AudioWorkletNode(audio, 'tone', { numberOfInputs: 0, outputChannelCount: [2] }).connect(audio.destination);
  return audio.resume();
}).then(() => { document.title = 'playing'; });
</script>`;

(async () => {
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'orb-floor-'));
  fs.writeFileSync(path.join(site, 'on-screen.html'), floorPage(picture));
  fs.writeFileSync(path.join(site, 'scaled.html'), floorPage({ width: 320, height: 400 }));
  fs.writeFileSync(path.join(site, 'scaled-quarter.html'), floorPage({ width: 320, height: 400 }, 100));
  const { server, url } = await serveFolder(site);
  const base = url.replace(/[^/]*$/, '');
  const browser = await launchChromium();
  const tabs = {};
  const open = async (name, address) => {
    tabs[name] = await browser.newPage();
    await tabs[name].setViewport(viewport);
    await tabs[name].goto(address);
  };
  await open('bare', kBarePage);
  for (const name of ['on-screen', 'scaled', 'scaled-quarter']) {
    await open(name, base + name + '.html');
    await tabs[name].waitForFunction(() => document.title === 'playing', { timeout: 10000 });
  }
  // A hidden tab's sound goes on: each tab plays only while it is measured.
  const sum = {};
  for (let round = 0; round < rounds; ++round) {
    for (const [name, tab] of Object.entries(tabs)) {
      await tab.bringToFront();
      await tab.evaluate(() => typeof audio !== 'undefined' && audio.resume());
      await sleep(700);
      const pids = descendants(browser.process().pid);
      const renderer = pids.filter(isType('renderer')), gpu = pids.filter(isType('gpu-process'));
      const a = [cpuOf(renderer), cpuOf(gpu), Date.now()];
      await sleep(8000);
      const b = [cpuOf(renderer), cpuOf(gpu), Date.now()];
      await tab.evaluate(() => typeof audio !== 'undefined' && audio.suspend());
      const s = (sum[name] ||= { renderer: 0, gpu: 0, seconds: 0 });
      s.renderer += b[0] - a[0];
      s.gpu += b[1] - a[1];
      s.seconds += (b[2] - a[2]) / 1000;
    }
  }
  await browser.close();
  server.kill();
  fs.rmSync(site, { recursive: true });
  const share = (s, k) => 100 * s[k] / s.seconds;
  const bare = sum.bare;
  console.log(`a bare frame         renderer ${share(bare, 'renderer').toFixed(1)} %, GPU process ` +
              `${share(bare, 'gpu').toFixed(1)} % of a core (a 1x1 canvas changed 60 times a second)`);
  for (const [name, said] of [['on-screen', `a ${picture.width}x${picture.height} canvas composed as it is`],
                              ['scaled', `a 320x400 canvas scaled to ${picture.width}x${picture.height}`],
                              ['scaled-quarter', 'the same with only its top quarter']]) {
    const s = sum[name];
    console.log(`${said}, changed on every frame, and sound: renderer ${share(s, 'renderer').toFixed(1)} % ` +
                `(${(share(s, 'renderer') / share(bare, 'renderer')).toFixed(2)} times a bare frame), GPU process ` +
                `${share(s, 'gpu').toFixed(1)} % (${(share(s, 'gpu') / share(bare, 'gpu')).toFixed(2)} times), ` +
                `over ${s.seconds.toFixed(0)} s in turn`);
  }
})();
