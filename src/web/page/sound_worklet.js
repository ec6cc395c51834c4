// Plays the frames the program rendered, each at the context frame the page
// stamped on it; frames that come too late are dropped (and counted), so
// the sound can never drift from the picture, only fall silent.
class OrbSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.pieces = [];
    this.late = 0;
    this.reportedAt = 0;
    this.port.onmessage = (e) => this.pieces.push(e.data);
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    const start = currentFrame, end = start + left.length;
    while (this.pieces.length) {
      const p = this.pieces[0];
      const pieceEnd = p.at + p.pcm.length / 2;
      if (pieceEnd > start) break;
      if (!p.played) this.late += pieceEnd - p.at;
      this.pieces.shift();
    }
    for (const p of this.pieces) {
      if (p.at >= end) break;
      if (!p.played && p.at < start) this.late += start - p.at;
      p.played = true;
      const from = Math.max(start, p.at), to = Math.min(end, p.at + p.pcm.length / 2);
      for (let f = from; f < to; ++f) {
        const i = (f - p.at) * 2;
        left[f - start] = p.pcm[i] / 32768;
        right[f - start] = p.pcm[i + 1] / 32768;
      }
    }
    if (start - this.reportedAt >= sampleRate / 4) {
      this.reportedAt = start;
      this.port.postMessage({ frame: start, late: this.late, queued: this.pieces.length });
    }
    return true;
  }
}
registerProcessor('orb-sound', OrbSound);
