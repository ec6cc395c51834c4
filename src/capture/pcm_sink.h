#pragma once
// Where rendered sound goes offline: a WAV file, a video's audio track.
#include <cstddef>
#include <cstdint>

namespace orb {

inline constexpr int kSampleRate = 48'000;
inline constexpr int kChannels = 2;

class PcmSink {
 public:
  virtual ~PcmSink() = default;
  // `frames` stereo frames of interleaved signed 16-bit samples.
  virtual void write(const std::int16_t* samples, std::size_t frames) = 0;
};

}  // namespace orb
