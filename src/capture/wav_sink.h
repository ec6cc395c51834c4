#pragma once
// The show's sound as a WAV file: 48 kHz, stereo, 16-bit. The file appears
// under its name only once it is complete (a pipe or device gets it as it
// comes, its header saying the length is unknown).
#include <cstdint>
#include <string>

#include "capture/atomic_file.h"
#include "capture/pcm_sink.h"

namespace orb {

class WavSink final : public PcmSink {
 public:
  explicit WavSink(std::string path);

  bool open(std::string& error);
  void write(const std::int16_t* samples, std::size_t frames) override;
  // Completes the header and puts the file in place.
  bool commit(std::string& error);

  std::uint64_t frames() const { return frames_; }

 private:
  void write_header(std::uint32_t data_bytes, bool first);

  std::string path_;
  AtomicFile file_;
  std::uint64_t frames_ = 0;
  bool too_long_ = false;
};

}  // namespace orb
