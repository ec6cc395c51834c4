#pragma once
// The live back end: wall-clock time, the window with its keys, Ctrl+C.
//
// The show runs on the main thread and only calls this back end; the window
// (LiveWindow) runs on its own thread. Time is the steady clock since the
// back end was made, plus an offset that grows in two cases:
//   - once the user has asked to leave (window closed, Ctrl+C, SIGTERM),
//     waits no longer sleep: their time is added to the offset, so the show
//     runs through its normal shutdown at once (the machine feeds it Esc);
//   - fast-forward (set_fast_forward, through Machine::set_outputs_quiet):
//     the silent run-up to `--from-scene N` runs on emulated time as an
//     offline run does (realtime() is false, nothing sleeps, no pictures),
//     and when it ends the wall clock is anchored to the machine's time, so
//     the show goes on in real time from there.
// A pause stops the clock where it is (set_paused); a step while paused
// moves it on to the end of the refresh being shown. A seek (request_seek)
// is a quit of the running scene that the machine takes unseen, after which
// the program takes the target (take_seek) and goes on there.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "capture/presentation_record.h"
#include "drive/show_drive.h"
#include "pc/backend.h"
#include "host/cycle_deadline.h"
#include "host/signal_guard.h"
#include "host/live_window.h"

namespace orb {

class LiveBackend final : public Backend, public WindowListener {
  using Clock = std::chrono::steady_clock;

 public:
  LiveBackend() = default;  // starts the clock and takes over SIGINT and SIGTERM
  ~LiveBackend() override;
  LiveBackend(const LiveBackend&) = delete;
  LiveBackend& operator=(const LiveBackend&) = delete;

  // Opens the window; false with the reason when none can open (no
  // display). Without a window the back end still keeps time, and the
  // machine should then report that it has no VGA.
  bool open_window(const WindowSettings& settings, std::string& error);
  LiveWindow* window() { return window_.get(); }

  bool realtime() const override { return !fast_forward_; }
  // Any thread may read the time (the audio device maps its buffers to it).
  timing::Nanos now() override;
  void sleep_until(timing::Nanos t) override;
  // From the show's thread only.
  bool before(timing::Nanos t) override { return deadline_.before(t); }
  std::optional<std::pair<timing::Nanos, HostKey>> next_key(timing::Nanos until) override;
  bool key_waiting() const override { return keys_waiting_.load(std::memory_order_acquire) > 0; }
  bool quit_requested() const override;
  bool quit_is_seek() const override;
  void set_fast_forward(bool on, timing::Nanos now) override;

  // From any thread.
  void set_paused(bool paused);
  bool paused() const { return paused_; }
  void step_refresh();
  void request_seek(SeekTarget target);
  std::optional<SeekTarget> take_seek();
  // Tests: a key pressed or released in the window, by its SDL name
  // ("Space", "PageDown"), through the window's own event path; false
  // without a window or for a name SDL does not know.
  bool press_in_window(const std::string& key_name, bool down);

  // --choice: the first time the program waits for a key with none typed,
  // this key is pressed and released.
  void answer_first_key_wait_with(HostKey key) { answer_ = key; }
  // Where the show's clock is read for the names of F12's files.
  void set_show_probe(const ShowProbe* probe) { probe_ = probe; }
  // Where the window's reports of each refresh reaching the screen go, on
  // the show's time line.
  void set_presentation_record(PresentationRecord* record) { record_ = record; }
  bool has_window() const { return window_ != nullptr; }

  bool wants_picture(const RefreshInfo&) override { return window_ && !fast_forward_; }
  void take_picture(const RefreshInfo& info, Picture& picture) override;
  bool wants_key_wait_picture() override { return answer_.has_value(); }
  void key_wait_started(const Picture&) override;

  // Also callable by tests: what the window reports.
  void key_event(std::chrono::steady_clock::time_point arrival, HostKey key) override;
  void close_requested() override;
  void refresh_presented(std::int64_t refresh, std::optional<Clock::time_point> at) override;

 private:
  timing::Nanos wall() const;  // steady clock since start

  SignalGuard signals_;
  const Clock::time_point start_ = Clock::now();
  std::atomic<timing::Nanos> offset_{0};
  CycleDeadline deadline_{[this] { return now(); }};
  bool fast_forward_ = false;
  std::atomic<bool> close_requested_{false};
  // The clock while paused.
  std::atomic<bool> paused_{false};
  std::atomic<timing::Nanos> paused_at_{0};
  std::mutex seek_mutex_;
  std::optional<SeekTarget> seek_;
  std::atomic<bool> seek_pending_{false};
  std::optional<HostKey> answer_;
  const ShowProbe* probe_ = nullptr;
  PresentationRecord* record_ = nullptr;

  std::mutex key_mutex_;
  std::deque<std::pair<Clock::time_point, HostKey>> keys_;
  std::atomic<int> keys_waiting_{0};  // keys_.size(), read without the lock

  std::mutex sleep_mutex_;
  std::condition_variable wake_sleeper_;

  std::unique_ptr<LiveWindow> window_;
};

}  // namespace orb
