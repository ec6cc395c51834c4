#include "capture/wav_sink.h"

#include <array>
#include <cstdio>
#include <vector>

namespace orb {

namespace {

constexpr std::uint32_t kHeaderBytes = 44;
constexpr std::uint32_t kBytesPerFrame = kChannels * 2;
// The RIFF sizes are 32-bit: about 6 hours and 12 minutes at this rate.
constexpr std::uint64_t kMaxFrames = (0xFFFFFFFFull - kHeaderBytes) / kBytesPerFrame;

void put16(std::uint8_t*& p, std::uint16_t v) {
  *p++ = std::uint8_t(v);
  *p++ = std::uint8_t(v >> 8);
}

void put32(std::uint8_t*& p, std::uint32_t v) {
  put16(p, std::uint16_t(v));
  put16(p, std::uint16_t(v >> 16));
}

void put_tag(std::uint8_t*& p, const char* tag) {
  for (int i = 0; i < 4; ++i) *p++ = std::uint8_t(tag[i]);
}

}  // namespace

WavSink::WavSink(std::string path) : path_(path), file_(std::move(path)) {}

bool WavSink::open(std::string& error) {
  if (!file_.open(error)) return false;
  // Sizes unknown yet: the most a RIFF file can say, as a reader of a pipe,
  // which gets no other header, takes it to mean "until the end".
  write_header(0xFFFFFFFFu - kHeaderBytes + 8, true);
  return true;
}

void WavSink::write_header(std::uint32_t data_bytes, bool first) {
  std::array<std::uint8_t, kHeaderBytes> header;
  std::uint8_t* p = header.data();
  put_tag(p, "RIFF");
  put32(p, std::uint32_t(kHeaderBytes - 8 + data_bytes));
  put_tag(p, "WAVE");
  put_tag(p, "fmt ");
  put32(p, 16);
  put16(p, 1);  // format 1: integer PCM
  put16(p, kChannels);
  put32(p, kSampleRate);
  put32(p, kSampleRate * kBytesPerFrame);
  put16(p, kBytesPerFrame);
  put16(p, 16);
  put_tag(p, "data");
  put32(p, data_bytes);
  if (first) file_.write(header.data(), header.size());
  else file_.rewrite_start(header.data(), header.size());
}

void WavSink::write(const std::int16_t* samples, std::size_t frames) {
  if (!file_.is_open() || frames == 0) return;
  if (frames_ + frames > kMaxFrames) {
    too_long_ = true;
    return;
  }
  std::vector<std::uint8_t> bytes(frames * kBytesPerFrame);
  std::uint8_t* p = bytes.data();
  for (std::size_t i = 0; i < frames * kChannels; ++i) put16(p, std::uint16_t(samples[i]));
  file_.write(bytes.data(), bytes.size());
  frames_ += frames;
}

bool WavSink::commit(std::string& error) {
  if (too_long_) {
    error = "cannot write " + path_ + ": longer than a WAV file can hold";
    return false;
  }
  if (file_.is_open()) write_header(std::uint32_t(frames_ * kBytesPerFrame), false);
  return file_.commit(error);
}

}  // namespace orb
