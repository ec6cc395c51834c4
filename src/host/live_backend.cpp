#include "host/live_backend.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace orb {

namespace {

// How long a sleep goes without looking at the Ctrl+C flag (a signal
// handler cannot wake a condition variable).
constexpr auto kSignalPoll = std::chrono::milliseconds(20);

// The Wayland socket is WAYLAND_DISPLAY (by default wayland-0) in
// XDG_RUNTIME_DIR, unless WAYLAND_DISPLAY is a path of its own.
bool no_wayland_socket() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if (display && display[0] == '/') return false;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return !runtime || !runtime[0];
}

}  // namespace

LiveBackend::~LiveBackend() { window_.reset(); }

bool LiveBackend::open_window(const WindowSettings& settings, std::string& error) {
  // With no Wayland socket to reach, SDL's Wayland driver would still try,
  // and the Wayland library prints its complaint on stderr; X11 and the
  // console's KMS/DRM are then the only drivers that can show a window.
  const bool only_x11_or_console = no_wayland_socket() && !std::getenv("SDL_VIDEODRIVER");
  if (only_x11_or_console) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
  auto window = std::make_unique<LiveWindow>(*this);
  if (!window->open(settings, error)) {
    // SDL's own words would name the driver list above.
    const char* x11 = std::getenv("DISPLAY");
    if (only_x11_or_console)
      error = x11 && x11[0] ? "the display " + std::string(x11) + " cannot be reached" : "no display to open a window on";
    return false;
  }
  window_ = std::move(window);
  return true;
}

timing::Nanos LiveBackend::wall() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count();
}

timing::Nanos LiveBackend::now() { return paused_ ? paused_at_.load() : wall() + offset_.load(); }

bool LiveBackend::quit_requested() const {
  return close_requested_ || SignalGuard::signalled() || seek_pending_;
}

bool LiveBackend::quit_is_seek() const {
  return seek_pending_ && !close_requested_ && !SignalGuard::signalled();
}

void LiveBackend::set_paused(bool paused) {
  {
    std::lock_guard lock(sleep_mutex_);
    if (paused == paused_) return;
    if (paused) {
      paused_at_ = wall() + offset_.load();
    } else {
      offset_ = paused_at_.load() - wall();
    }
    paused_ = paused;
  }
  wake_sleeper_.notify_all();
}

void LiveBackend::step_refresh() {
  {
    std::lock_guard lock(sleep_mutex_);
    if (!paused_) return;
    paused_at_ = timing::retrace_start(timing::refresh_at(paused_at_.load()) + 1);
  }
  wake_sleeper_.notify_all();
}

void LiveBackend::request_seek(SeekTarget target) {
  {
    // Target and flag together: the show takes both or neither.
    std::scoped_lock lock(seek_mutex_, sleep_mutex_);
    seek_ = target;
    seek_pending_ = true;
  }
  wake_sleeper_.notify_all();
}

std::optional<SeekTarget> LiveBackend::take_seek() {
  std::lock_guard lock(seek_mutex_);
  std::optional<SeekTarget> target = seek_;
  seek_.reset();
  seek_pending_ = false;
  return target;
}

bool LiveBackend::press_in_window(const std::string& key_name, bool down) {
  return window_ && window_->press(key_name, down);
}

void LiveBackend::sleep_until(timing::Nanos t) {
  for (;;) {
    // Leaving ends a pause: the show shuts down at once.
    if (paused_ && (close_requested_ || SignalGuard::signalled())) set_paused(false);
    const timing::Nanos n = now();
    if (n >= t) return;
    // The machine takes a seek before its time moves on.
    if (seek_pending_ && !fast_forward_) return;
    if (paused_) {
      std::unique_lock lock(sleep_mutex_);
      wake_sleeper_.wait_for(lock, kSignalPoll, [&] {
        return !paused_ || paused_at_.load() >= t || close_requested_ || seek_pending_;
      });
      continue;
    }
    if (fast_forward_ || quit_requested()) {
      // Leaving (or fast-forwarding): the wait passes at once.
      offset_ += t - n;
      deadline_.forget();
      return;
    }
    const auto deadline = start_ + std::chrono::nanoseconds(t - offset_.load());
    std::unique_lock lock(sleep_mutex_);
    wake_sleeper_.wait_until(lock, std::min(deadline, Clock::now() + kSignalPoll),
                             [this] { return close_requested_.load() || seek_pending_.load() || paused_.load(); });
  }
}

std::optional<std::pair<timing::Nanos, HostKey>> LiveBackend::next_key(timing::Nanos until) {
  std::lock_guard lock(key_mutex_);
  if (keys_.empty()) return std::nullopt;
  const auto& [arrival, key] = keys_.front();
  // Fast-forwarding, a key counts from the moment the machine looks.
  timing::Nanos at = 0;
  if (!fast_forward_)
    at = std::chrono::duration_cast<std::chrono::nanoseconds>(arrival - start_).count() +
         offset_.load();
  if (at > until) return std::nullopt;
  std::pair<timing::Nanos, HostKey> event{std::max<timing::Nanos>(at, 0), key};
  keys_.pop_front();
  keys_waiting_.store(int(keys_.size()), std::memory_order_release);
  return event;
}

void LiveBackend::set_fast_forward(bool on, timing::Nanos now) {
  if (on == fast_forward_) return;
  if (!on) {
    std::lock_guard lock(sleep_mutex_);
    if (paused_) paused_at_ = now;  // a seek while paused shows its picture and stays paused
    else offset_ = now - wall();
  }
  deadline_.forget();
  fast_forward_ = on;
  // Nothing of the run-up is seen: the last picture before it (the title
  // page) would otherwise stand until the chosen scene begins. A seek keeps
  // the picture until the one it goes to comes.
  if (on && window_ && !seek_pending_) window_->show_nothing();
}

void LiveBackend::take_picture(const RefreshInfo& info, Picture& picture) {
  if (!window_) return;
  // Due when its display period ends, on the wall clock.
  const Clock::time_point due = start_ + std::chrono::nanoseconds(info.time - offset_.load());
  window_->show(picture, probe_ ? probe_->now() : ShowFacts{}, info.number, due);
}

void LiveBackend::refresh_presented(std::int64_t refresh, std::optional<Clock::time_point> at) {
  if (!record_) return;
  std::optional<timing::Nanos> on_time_line;
  if (at) on_time_line = std::chrono::duration_cast<std::chrono::nanoseconds>(*at - start_).count() + offset_.load();
  record_->presented(refresh, on_time_line);
}

void LiveBackend::key_wait_started(const Picture&) {
  if (!answer_) return;
  HostKey release = *answer_;
  release.pressed = false;
  const auto now = Clock::now();
  key_event(now, *answer_);
  key_event(now, release);
  answer_.reset();
}

void LiveBackend::key_event(std::chrono::steady_clock::time_point arrival, HostKey key) {
  std::lock_guard lock(key_mutex_);
  keys_.emplace_back(arrival, key);
  keys_waiting_.store(int(keys_.size()), std::memory_order_release);
}

void LiveBackend::close_requested() {
  {
    std::lock_guard lock(sleep_mutex_);
    close_requested_ = true;
  }
  wake_sleeper_.notify_all();
}

}  // namespace orb
