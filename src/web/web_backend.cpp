#include "web/web_backend.h"

#include <algorithm>

#include "pc/system_ports.h"
#include "web/page_calls.h"

namespace orb {

namespace {

timing::Nanos page_ns() { return timing::Nanos(orb_page_clock_ms() * 1e6); }

// 0xRRGGBB to the bytes R, G, B, 255 (a little-endian 0xFFBBGGRR).
constexpr std::uint32_t page_order(std::uint32_t px) {
  return 0xFF000000u | (px >> 16 & 0xFFu) | (px & 0xFF00u) | (px & 0xFFu) << 16;
}
static_assert(page_order(0x123456u) == 0xFF563412u);

// One row in the page's byte order; whether it differs from the row it
// replaces. Plain loops over distinct buffers, which the compiler turns
// into the browser's vector instructions.
bool page_row_differs(const std::uint32_t* __restrict in, const std::uint32_t* __restrict before,
                      std::uint32_t* __restrict out, std::size_t width) {
  std::uint32_t differs = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const std::uint32_t word = page_order(in[i]);
    differs |= word ^ before[i];
    out[i] = word;
  }
  return differs != 0;
}
void page_row(const std::uint32_t* __restrict in, std::uint32_t* __restrict out, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out[i] = page_order(in[i]);
}

// The columns [first, end) of a changed row that hold all its changes,
// given the box of the rows before: only the columns outside that box are
// looked at, from either end inwards.
void widen_to_changes(const std::uint32_t* now, const std::uint32_t* before, std::size_t width, std::size_t& first,
                      std::size_t& end) {
  std::size_t left = 0;
  while (left < first && now[left] == before[left]) ++left;
  first = left;
  std::size_t right = width;
  while (right > std::max(end, first) && now[right - 1] == before[right - 1]) --right;
  end = std::max(end, right);
}

}  // namespace

void WebBackend::anchor(timing::Nanos t) { anchor_.set(t, page_ns()); }

void WebBackend::sleep_until(timing::Nanos t) {
  // The machine takes a seek, or the way out, before its time moves on.
  if (fast_forward_ || leaving_part_ || leaving_show_ || t <= awake_until_) return;
  const double due_ms = page_ms(t);
  if (orb_page_clock_ms() < due_ms) {
    orb_page_sleep_until(due_ms);
    asked_until_ms_ = -1;  // keys may have come
  }
  awake_until_ = t + kRunAhead;
}

std::optional<std::pair<timing::Nanos, HostKey>> WebBackend::next_key(timing::Nanos until) {
  double at_ms = 0;
  // Fast-forwarding, a key counts from the moment the machine looks.
  const double until_ms = fast_forward_ ? 1e300 : page_ms(until);
  // Keys reach the page only while the program sleeps: until it sleeps
  // again, a moment the page had no key for is not asked about twice.
  if (until_ms == asked_until_ms_) return std::nullopt;
  int packed = orb_page_next_key(until_ms, &at_ms);
  while (only_esc_ && packed >= 0 && (packed & 0xFF) != keyboard::kEscapeMakeCode)
    packed = orb_page_next_key(until_ms, &at_ms);
  if (packed < 0) {
    asked_until_ms_ = until_ms;
    return std::nullopt;
  }
  HostKey key{std::uint8_t(packed), std::uint8_t(packed >> 8), (packed >> 16 & 1) != 0, (packed >> 17 & 1) != 0};
  const timing::Nanos at = fast_forward_ ? 0 : anchor_.unheld_time_at(timing::Nanos(at_ms * 1e6));
  return std::pair{std::max<timing::Nanos>(at, 0), key};
}

void WebBackend::set_leaving_part(bool leaving) {
  leaving_part_ = leaving;
  if (leaving) orb_page_wake();
}

void WebBackend::leave_show() {
  leaving_show_ = true;
  orb_page_wake();
}

void WebBackend::set_fast_forward(bool on, timing::Nanos now, timing::Nanos /*seen_at*/) {
  if (on == fast_forward_) return;
  if (!on) {
    // Landed: what the program makes from here is shown from now on, the
    // moment before it dropped (the page's part).
    anchor_.set(now, timing::Nanos(orb_page_landed() * 1e6));
    awake_until_ = -1;
  }
  fast_forward_ = on;
  // Nothing of a run-up at the start is seen: the title page would
  // otherwise stand until the chosen moment comes. A seek keeps the
  // picture until the one it goes to comes.
  if (on && !leaving_part_) orb_page_blank();
}

void WebBackend::Screen::key_wait_started(const Picture&) {
  // A wait the page's query answers is no question to the user.
  if (!backend_.answer_) orb_page_key_wait();
}

void WebBackend::Screen::take_picture(const RefreshInfo& info, Picture& picture) {
  // Many refreshes repeat the picture before them (still pages, pauses,
  // effects that move every other refresh): those go to the page as the
  // picture it has already, which it need not draw again. The picture is
  // turned into the page's byte order in a spare slot and compared with the
  // latest one in the same pass; a repeat leaves the spare slot unused.
  const std::size_t spare = (next_slot_ + 1) % slots_.size();
  const std::size_t pixels = picture.pixels.size();
  std::vector<std::uint32_t>& rgba = slots_[spare];
  rgba.resize(pixels);
  const std::vector<std::uint32_t>& latest = slots_[next_slot_];
  const Place place{picture.width, picture.height, picture.border, picture.shift_right, picture.pixels_per_clock};
  const bool same_place = place == latest_place_ && latest.size() == pixels;
  const std::uint32_t* in = picture.pixels.data();
  std::uint32_t* out = rgba.data();
  // Row by row (this runs for every refresh), noting the box of rows and
  // columns that changed: the page puts only that on screen. A picture of
  // another size or place is new everywhere.
  const std::size_t width = std::size_t(std::max(picture.width, 1)), rows = pixels / width;
  std::size_t first_changed = same_place ? rows : 0, last_changed = same_place ? 0 : rows;
  std::size_t first_column = same_place ? width : 0, end_column = same_place ? 0 : width;
  for (std::size_t row = 0; row < rows; ++row) {
    const std::size_t at = row * width;
    if (!same_place) {
      page_row(in + at, out + at, width);
    } else if (page_row_differs(in + at, latest.data() + at, out + at, width)) {
      first_changed = std::min(first_changed, row);
      last_changed = row + 1;
      widen_to_changes(out + at, latest.data() + at, width, first_column, end_column);
    }
  }
  const bool changed = !same_place || first_changed < last_changed;
  const ShowFacts facts = backend_.probe_ ? backend_.probe_->now() : ShowFacts{};
  if (changed) {
    next_slot_ = spare;
    ++picture_version_;
    latest_place_ = place;
  }
  const int changed_rows = changed ? int(first_changed) | int(last_changed) << 16 : 0;
  const int changed_columns = changed ? int(first_column) | int(end_column) << 16 : 0;
  orb_page_picture(reinterpret_cast<const std::uint8_t*>(slots_[next_slot_].data()), picture.width, picture.height,
                   picture.border, picture.pixels_per_clock, picture.shift_right, backend_.page_ms(info.time),
                   facts.frame_clock, facts.scene, facts.clock_running, picture_version_, changed_rows,
                   changed_columns);
}

}  // namespace orb
