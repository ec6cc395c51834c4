#pragma once
// One stream of sound to two sinks: --wav and --render together.
#include "capture/pcm_sink.h"

namespace orb {

class PcmTee final : public PcmSink {
 public:
  PcmTee(PcmSink& a, PcmSink& b) : a_(a), b_(b) {}
  void write(const std::int16_t* samples, std::size_t frames) override {
    a_.write(samples, frames);
    b_.write(samples, frames);
  }

 private:
  PcmSink &a_, &b_;
};

}  // namespace orb
