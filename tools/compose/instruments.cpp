#include "instruments.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orb::compose {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Sample sizes and loops are fixed by the player's memory plan.
constexpr int kKickLength = 1678;
constexpr int kSnareLength = 2304;
constexpr int kBassLength = 870, kBassLoopStart = 54, kBassLoopLength = 812;
constexpr int kLeadLength = 3484, kLeadLoopStart = 224, kLeadLoopLength = 3252;

// Cycles of the waveform per loop pass; with the loop lengths above they
// tune the bass to E2 and the lead to D4 at C-2, a cent apart from each
// other (the absolute pitch follows the player's clock).
constexpr int kBassCycles = 8;
constexpr int kLeadCycles = 114;

// The snare is played at C-3; from this byte on its noise turns bright, and
// hi-hats start there (sample offset 5 = byte 1,280) or later.
constexpr double kSnareRate = 2.0 * kRateAtC2;
constexpr int kSnareTailStart = 1280;

// Deterministic white noise in [-1, 1).
class Noise {
 public:
  double next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
  }

 private:
  std::uint32_t state_ = 0x6f7262u;
};

// One-pole filters, coefficient from a cut-off in Hz.
struct OnePole {
  OnePole(double cutoff, double rate) : a(std::exp(-kTwoPi * cutoff / rate)) {}
  double low(double x) { return y = (1.0 - a) * x + a * y; }
  double high(double x) { return x - low(x); }
  double a, y = 0.0;
};

// Scales the peak to just under full scale and rounds to 8 bits.
std::vector<std::int8_t> to_8bit(const std::vector<double>& wave) {
  double peak = 0.0;
  for (double v : wave) peak = std::max(peak, std::abs(v));
  const double scale = peak > 0.0 ? 126.0 / peak : 0.0;
  std::vector<std::int8_t> out;
  out.reserve(wave.size());
  for (double v : wave)
    out.push_back(static_cast<std::int8_t>(std::clamp(std::lround(v * scale), -127L, 127L)));
  return out;
}

// A sawtooth of `harmonics` partials, rolled off a little faster than 1/n
// for a softer edge; `position` counts cycles, `phase` shifts its start.
double saw(double position, int harmonics, double phase) {
  double sum = 0.0;
  for (int n = 1; n <= harmonics; ++n) sum += std::sin(n * (kTwoPi * position + phase)) / std::pow(n, 1.15);
  return sum;
}

}  // namespace

// A sine that falls from about 160 Hz to 48 Hz with a soft-clipped body and
// a short noise click, so it reads on small speakers too. Played at C-2.
std::vector<std::int8_t> make_kick() {
  std::vector<double> wave(kKickLength);
  Noise noise;
  OnePole click_filter(2500.0, kRateAtC2);
  double phase = 0.0;
  for (int i = 0; i < kKickLength; ++i) {
    const double t = i / kRateAtC2;
    const double freq = 48.0 + 112.0 * std::exp(-t / 0.028);
    phase += kTwoPi * freq / kRateAtC2;
    const double body = std::sin(phase) * std::exp(-t / 0.13) * std::min(1.0, t / 0.0015);
    const double click = 0.35 * click_filter.low(noise.next()) * std::exp(-t / 0.004);
    const double fade = std::min(1.0, (kKickLength - i) / (0.1 * kKickLength));
    wave[static_cast<std::size_t>(i)] = std::tanh(1.8 * (body + click)) * fade;
  }
  return to_8bit(wave);
}

// A drum-head tone under band-passed noise, driven into soft clipping for
// body. The noise brightens towards the tail and holds up there, so the
// hi-hat channel can play the tail alone (sample offset 5, 6 or 7 at a high
// note); a snare hit keeps it as the rattle of its wires.
std::vector<std::int8_t> make_snare() {
  std::vector<double> wave(kSnareLength);
  Noise noise;
  OnePole body_high(1100.0, kSnareRate), body_low(7000.0, kSnareRate);
  double last_white = 0.0;
  const auto noise_envelope = [](double t) { return std::max(std::exp(-t / 0.03), 0.5 * std::exp(-t / 0.4)); };
  const double tail_level = noise_envelope(kSnareTailStart / kSnareRate);
  double phase = 0.0;
  for (int i = 0; i < kSnareLength; ++i) {
    const double t = i / kSnareRate;
    phase += kTwoPi * (180.0 + 70.0 * std::exp(-t / 0.008)) / kSnareRate;
    const double tone = 0.6 * std::sin(phase) * std::exp(-t / 0.04) +
                        0.25 * std::sin(kTwoPi * 331.0 * t) * std::exp(-t / 0.02);
    const double white = noise.next();
    const double snare_noise = body_low.low(body_high.high(white));
    // The first difference of white noise rises 6 dB an octave: a hiss.
    const double bright_noise = 0.7 * (white - last_white);
    last_white = white;
    const double brightness = std::clamp((i - 900.0) / (kSnareTailStart - 900.0), 0.0, 1.0);
    const double envelope =
        i < kSnareTailStart
            ? noise_envelope(t)
            : tail_level * (1.0 - static_cast<double>(i - kSnareTailStart) / (kSnareLength - kSnareTailStart));
    const double noise_part = envelope * ((1.0 - brightness) * snare_noise + brightness * bright_noise);
    wave[static_cast<std::size_t>(i)] =
        std::tanh(2.0 * (tone + 1.5 * noise_part * std::min(1.0, t / 0.0008)));
  }
  return to_8bit(wave);
}

// Two-operator FM at a 1:1 ratio: a brighter, higher-index attack settles
// into the looped, warmer tone. Volume slides in the song do the pluck.
std::vector<std::int8_t> make_bass() {
  std::vector<double> wave(kBassLength);
  for (int i = 0; i < kBassLength; ++i) {
    const double theta = kTwoPi * kBassCycles * (i - kBassLoopStart) / kBassLoopLength;
    const double attack = std::max(0.0, 1.0 - static_cast<double>(i) / kBassLoopStart);
    const double index = 1.35 + 2.2 * attack;
    const double ramp = std::min(1.0, i / 4.0);
    wave[static_cast<std::size_t>(i)] = ramp * (std::sin(theta + index * std::sin(theta)) + 0.25 * std::sin(2.0 * theta));
  }
  return to_8bit(wave);
}

// Three band-limited saws a cycle per loop apart: the middle one carries the
// pitch, the outer two beat against it for a slow chorus.
std::vector<std::int8_t> make_lead() {
  std::vector<double> wave(kLeadLength);
  constexpr int kHarmonics = 12;
  for (int i = 0; i < kLeadLength; ++i) {
    const double pos = static_cast<double>(i - kLeadLoopStart) / kLeadLoopLength;
    const double centre = saw(pos * kLeadCycles, kHarmonics, 0.0);
    const double below = saw(pos * (kLeadCycles - 1), kHarmonics, 1.3);
    const double above = saw(pos * (kLeadCycles + 1), kHarmonics, 2.1);
    const double body = 0.35 * std::sin(kTwoPi * pos * kLeadCycles);
    const double ramp = std::min(1.0, i / 16.0);
    wave[static_cast<std::size_t>(i)] = ramp * (0.5 * centre + 0.3 * (below + above) + body);
  }
  return to_8bit(wave);
}

const std::vector<InstrumentSpec>& instrument_specs() {
  static const std::vector<InstrumentSpec> specs = {
      {2, kKickLength, 0, 0, 36, make_kick},  // percussion: note names as written
      {3, kSnareLength, 0, 0, 36, make_snare},
      {4, kBassLength, kBassLoopStart, kBassLoopLength, 40, make_bass},   // E2
      {5, kLeadLength, kLeadLoopStart, kLeadLoopLength, 62, make_lead},  // D4
  };
  return specs;
}

}  // namespace orb::compose
