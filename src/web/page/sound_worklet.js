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
    this.port.onmessage = (e) => {
      const piece = e.data;
      piece.audible = piece.pcm.some((v) => v !== 0);
      this.pieces.push(piece);
    };
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    const start = currentFrame, end = start + left.length;
    while (this.pieces.length) {
      const p = this.pieces[0];
      const pieceEnd = p.at + p.pcm.length / 2;
      if (pieceEnd > start) break;
      if (!p.played && p.audible) this.late += pieceEnd - p.at;
      this.pieces.shift();
    }
    for (const p of this.pieces) {
      if (p.at >= end) break;
      if (!p.played && p.audible && p.at < start) this.late += start - p.at;
      p.played = true;
      const from = Math.max(start, p.at), to = Math.min(end, p.at + p.pcm.length / 2);
      for (let f = from; f < to; ++f) {
        const i = (f - p.at) * 2;
        left[f - start] = p.pcm[i] / 32768;
        right[f - start] = p.pcm[i + 1] / 32768;
      }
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
