// Plays the frames the program rendered, each at the context frame the page
// stamped on it; frames that come too late are dropped, so the sound can
// never drift from the picture, only fall silent. It reports how many
// frames with sound in them were played, and how many came too late.
class OrbSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.pieces = [];
    this.late = 0;
    this.heard = 0;
    this.reportedAt = 0;
    // Each piece is made ready to play once, as it comes: its 16-bit stereo
    // frames split into the two channels as floats, so that playing a piece
    // is two copies.
    this.port.onmessage = (e) => {
      const { at, pcm } = e.data;
      const frames = pcm.length / 2;
      const left = new Float32Array(frames), right = new Float32Array(frames);
      let audible = false;
      for (let f = 0; f < frames; ++f) {
        const l = pcm[2 * f], r = pcm[2 * f + 1];
        if (l !== 0 || r !== 0) audible = true;
        left[f] = l / 32768;
        right[f] = r / 32768;
      }
      this.pieces.push({ at, end: at + frames, left, right, audible, played: false });
    };
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    const start = currentFrame, end = start + left.length;
    while (this.pieces.length && this.pieces[0].end <= start) {
      const p = this.pieces.shift();
      if (!p.played && p.audible) this.late += p.end - p.at;
    }
    for (const p of this.pieces) {
      if (p.at >= end) break;
      if (!p.played && p.audible && p.at < start) this.late += start - p.at;
      p.played = true;
      const from = Math.max(start, p.at), to = Math.min(end, p.end);
      left.set(p.left.subarray(from - p.at, to - p.at), from - start);
      right.set(p.right.subarray(from - p.at, to - p.at), from - start);
      if (p.audible) this.heard += to - from;
    }
    if (start - this.reportedAt >= sampleRate / 10) {
      this.reportedAt = start;
      this.port.postMessage({ late: this.late, heard: this.heard });
    }
    return true;
  }
}
registerProcessor('orb-sound', OrbSound);
