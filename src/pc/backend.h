#pragma once
// What differs between watching the show and capturing it: where time comes
// from, and where keys and finished pictures go.
#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/picture.h"
#include "pc/timing.h"

namespace orb {

// A key as the keyboard sends it: PC scan code set 1 make code (the break
// code is make | 80h), the ASCII code the BIOS makes of it (0 for keys
// without one), and whether it is one of the extended keys (E0 prefix).
struct HostKey {
  std::uint8_t scan = 0;
  std::uint8_t ascii = 0;
  bool extended = false;
  bool pressed = true;
};

// What the hardware knows of one refresh.
struct RefreshInfo {
  std::int64_t number = 0;          // refreshes since power-on
  timing::Nanos time = 0;           // when its display period ended
  std::uint16_t start_address = 0;  // start address latched for it
};

// Follows the refreshes: the window, screenshots, the frame log, the video.
class RefreshObserver {
 public:
  virtual ~RefreshObserver() = default;
  // Whether this observer wants the picture of the refresh (composing it
  // costs time, so offline runs compose only what someone keeps).
  virtual bool wants_picture(const RefreshInfo&) { return false; }
  // `picture` is null unless some observer wanted it.
  virtual void refresh_finished(const RefreshInfo&, const Picture*) {}
  // The program starts to wait for a key with none buffered; `picture` is
  // the screen as it waits.
  virtual bool wants_key_wait_picture() { return false; }
  virtual void key_wait_started(const Picture&) {}
};

// Follows what DOS prints (function 09h): the text in the PC character
// set, and the moments a terminal following it should end an open line
// (the screen was cleared, the program ended).
class ConsoleObserver {
 public:
  virtual ~ConsoleObserver() = default;
  virtual void printed(std::string_view text) = 0;
  virtual void line_should_end() = 0;
};

class Backend : public RefreshObserver {
 public:

  // Live back ends follow the wall clock; offline ones let time pass only
  // when the program waits.
  virtual bool realtime() const = 0;
  // Live only: the wall-clock time line now, and a sleep until time t.
  virtual timing::Nanos now() { return 0; }
  virtual void sleep_until(timing::Nanos) {}
  // Live only: whether the time line is still before t. The machine asks on
  // every VGA register access, to know which refresh it falls in, so a back
  // end may answer from a cheaper clock than now(), as long as it never
  // says yes once t has come.
  virtual bool before(timing::Nanos t) { return now() < t; }

  // The next key event at or before `until`, if any.
  virtual std::optional<std::pair<timing::Nanos, HostKey>> next_key(timing::Nanos until) = 0;
  // Live only: false when no key event is waiting, so that the machine may
  // skip asking next_key() (it is asked on every port access); a back end
  // that cannot tell cheaply says true.
  virtual bool key_waiting() const { return true; }
  // The program waits for a key and none is buffered: an offline back end
  // answers with a key now (or nothing, and the wait goes on).
  virtual std::optional<HostKey> key_when_idle() { return std::nullopt; }
  // True when the user asked to leave (window closed, Ctrl+C), or to leave
  // this part of the run for another (a seek: quit_is_seek() also holds).
  virtual bool quit_requested() const { return false; }
  virtual bool quit_is_seek() const { return false; }
  // Live back ends only: while fast-forwarding (the silent run-up to a later
  // scene), time passes as offline, only in waits and without sleeping, and
  // realtime() is false; when it ends, the wall clock goes on from the
  // machine's time `now`. The machine calls this; offline it changes nothing.
  virtual void set_fast_forward(bool /*on*/, timing::Nanos /*now*/) {}
  // After every observer has seen a refresh's picture, the back end may
  // take its contents instead of copying them: the machine composes every
  // pixel anew into whatever buffer it is left with.
  virtual void take_picture(const RefreshInfo&, Picture& /*picture*/) {}
};

}  // namespace orb
