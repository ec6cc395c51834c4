#include "web/web_music.h"

#include "web/page_calls.h"

namespace orb {

WebMusicDevice::WebMusicDevice(const WebBackend& backend, MusicRenderSettings settings)
    : sink_(backend), song_(&sink_, settings) {}

void WebMusicDevice::set_quiet(bool quiet, timing::Nanos t) {
  song_.set_quiet(quiet, t);
  // The quiet frames reach no sink: the next heard one lies where the time
  // line is now.
  if (!quiet) sink_.next_frame = song_.timeline_frames();
}

void WebMusicDevice::PageSink::write(const std::int16_t* samples, std::size_t frames) {
  const timing::Nanos t = next_frame * 1'000'000'000 / kSampleRate;
  orb_page_sound(samples, int(frames), backend_.page_ms(t));
  next_frame += std::int64_t(frames);
}

}  // namespace orb
