#include "web/web_backend.h"

#include "web/page_calls.h"

namespace orb {

namespace {

timing::Nanos page_ns() { return timing::Nanos(orb_page_clock_ms() * 1e6); }

}  // namespace

timing::Nanos WebBackend::page_now() {
  if (reads_left_-- <= 0) {
    page_ns_ = page_ns();
    reads_left_ = kFreshReads - 1;
  }
  return page_ns_;
}

timing::Nanos WebBackend::now() { return page_now() + offset_; }

void WebBackend::sleep_until(timing::Nanos t) {
  for (;;) {
    const timing::Nanos n = now();
    if (n >= t) return;
    if (fast_forward_) {
      offset_ += t - n;
      return;
    }
    orb_page_sleep_until(page_ms(t));
    reads_left_ = 0;  // the page clock has moved on
    asked_until_ms_ = -1;  // and keys may have come
  }
}

std::optional<std::pair<timing::Nanos, HostKey>> WebBackend::next_key(timing::Nanos until) {
  if (!answered_.empty()) {
    // Counts from the moment the machine looks, as a key typed then would.
    HostKey key = answered_.front();
    answered_.pop_front();
    return std::pair{timing::Nanos(0), key};
  }
  double at_ms = 0;
  // Fast-forwarding, a key counts from the moment the machine looks.
  const double until_ms = fast_forward_ ? 1e300 : page_ms(until);
  // Keys reach the page only while the program sleeps: until it sleeps
  // again, a moment the page had no key for is not asked about twice.
  if (until_ms == asked_until_ms_) return std::nullopt;
  const int packed = orb_page_next_key(until_ms, &at_ms);
  if (packed < 0) {
    asked_until_ms_ = until_ms;
    return std::nullopt;
  }
  HostKey key{std::uint8_t(packed), std::uint8_t(packed >> 8), (packed >> 16 & 1) != 0, (packed >> 17 & 1) != 0};
  const timing::Nanos at = fast_forward_ ? 0 : timing::Nanos(at_ms * 1e6) + offset_;
  return std::pair{std::max<timing::Nanos>(at, 0), key};
}

void WebBackend::set_fast_forward(bool on, timing::Nanos now) {
  if (on == fast_forward_) return;
  if (!on) {
    reads_left_ = 0;
    offset_ = now - page_now();
  }
  fast_forward_ = on;
  if (on) orb_page_blank();
}

void WebBackend::key_wait_started(const Picture&) {
  orb_page_key_wait();
  if (!answer_) return;
  HostKey release = *answer_;
  release.pressed = false;
  answered_.push_back(*answer_);
  answered_.push_back(release);
  answer_.reset();
}

void WebBackend::take_picture(const RefreshInfo& info, Picture& picture) {
  // Many refreshes repeat the picture before them (still pages, pauses,
  // effects that move every other refresh): those go to the page as the
  // picture it has already, which it need not draw again.
  const bool same = picture.width == last_.width && picture.height == last_.height &&
                    picture.border == last_.border && picture.shift_right == last_.shift_right &&
                    picture.pixels_per_clock == last_.pixels_per_clock && picture.pixels == last_.pixels;
  if (!same) {
    last_ = picture;
    ++picture_version_;
    next_slot_ = (next_slot_ + 1) % slots_.size();
    std::vector<std::uint8_t>& rgba = slots_[next_slot_];
    rgba.resize(picture.pixels.size() * 4);
    std::uint8_t* out = rgba.data();
    for (std::uint32_t px : picture.pixels) {
      out[0] = std::uint8_t(px >> 16), out[1] = std::uint8_t(px >> 8), out[2] = std::uint8_t(px), out[3] = 255;
      out += 4;
    }
  }
  orb_page_picture(slots_[next_slot_].data(), picture.width, picture.height, picture.border, picture.pixels_per_clock,
                   picture.shift_right, page_ms(info.time), probe_ ? probe_->now().frame_clock : 0, picture_version_);
}

}  // namespace orb
