#include "pc/machine.h"

#include <algorithm>
#include <limits>

#include "assets/assets.h"
#include "pc/scanout.h"
#include "pc/system_ports.h"
#include "pc/vga_registers.h"

namespace orb {

namespace {

constexpr std::uint16_t kProgramSegment = 0x0A00;  // DOS and drivers below
constexpr timing::Nanos kNever = std::numeric_limits<timing::Nanos>::max();
// An offline raw read of Input Status 1 costs this much emulated time, so a
// hand-written polling loop still comes to an end.
constexpr timing::Nanos kStatusReadCost = 500;
constexpr std::size_t kKeyBufferSize = 15;
constexpr HostKey kEscape{keyboard::kEscapeMakeCode, 27, false, true};

}  // namespace

Machine::Machine(Backend& backend, MachineConfig config)
    : backend_(backend),
      config_(config),
      dos_memory_(kProgramSegment, config.free_paragraphs),
      conventional_(std::size_t(DosMemory::kTopSegment) * 16, 0),
      music_(std::make_unique<SilentMusicDevice>()) {
  vectors_[kTimerVector] = [this] { bios_timer_handler(); };
  observers_.push_back(&backend_);
  Bytes font = asset("pc_font_8x16.bin");
  font_.assign(font.begin(), font.end());
  if (backend_.realtime()) now_ = backend_.now();
  refresh_ = timing::refresh_at(now_);
}

Machine::~Machine() = default;

// --- Time -------------------------------------------------------------------

timing::Nanos Machine::now() {
  sync();
  return now_;
}

void Machine::sync() {
  check_quit();
  if (!backend_.realtime()) return;
  const timing::Nanos t = backend_.now();
  // Port accesses come by the thousand a refresh (a palette is 768 writes):
  // most fall where nothing happens and need only the time.
  if (t < next_event_ && !in_event_ && !backend_.key_waiting()) {
    now_ = std::max(now_, t);
    music_->advance_to(now_);
    return;
  }
  advance_to(t);
}

// VGA registers do not look at the time, only at which refresh they are
// written in: before the next event, nothing needs doing at all.
void Machine::sync_events() {
  if (backend_.realtime() && !in_event_ && (quit_seen_ || !backend_.quit_requested()) &&
      !backend_.key_waiting() && backend_.before(next_event_))
    return;
  sync();
}

void Machine::wait_until(timing::Nanos t) {
  check_quit();
  // Live, a long wait sleeps one refresh at a time, so the window gets every
  // picture (the text cursor blinks on) and keys and Ctrl+C come in on time.
  while (backend_.realtime()) {
    const timing::Nanos step = std::min(t, timing::retrace_start(refresh_ + 1));
    backend_.sleep_until(step);
    // A quit or a seek asked for while the machine slept (or paused) is
    // seen before the refresh the sleep ends.
    check_quit();
    if (step >= t) break;
    advance_to(step);
    check_quit();
  }
  advance_to(t);
}

void Machine::check_quit() {
  if (quit_seen_ || !backend_.quit_requested()) return;
  quit_seen_ = true;
  // A seek leaves this part of the run unseen and unheard.
  if (backend_.quit_is_seek()) set_outputs_quiet_until(nullptr);
  // Leaving goes through the show's own way out: Esc, as the user would.
  raise_keyboard(kEscape);
}

timing::Nanos Machine::next_timer_interrupt() const {
  const std::int64_t k = pit_.delivered + 1;
  return pit_.programmed_at +
         timing::scale_up(k * std::int64_t(pit_.count), timing::kNanosPerSecond, timing::kTimerInputHz);
}

void Machine::advance_to(timing::Nanos t) {
  if (in_event_ || t <= now_) return;
  in_event_ = true;
  std::optional<std::pair<timing::Nanos, HostKey>> key;
  for (;;) {
    if (!key) key = backend_.next_key(t);
    const timing::Nanos retrace = timing::retrace_start(refresh_ + 1);
    const timing::Nanos retrace_end =
        timing::dot_time(refresh_ * timing::kDotsPerRefresh +
                         timing::kRetraceLines * timing::kDotsPerLine);
    const timing::Nanos timer = next_timer_interrupt();
    const timing::Nanos key_time = key ? std::max(key->first, now_) : kNever;
    const timing::Nanos panning_time = retrace_end > now_ ? retrace_end : kNever;
    const timing::Nanos next = std::min({retrace, timer, key_time, panning_time});
    if (next > t) {
      next_event_ = std::min({retrace, timer, panning_time});
      break;
    }
    now_ = next;
    if (next == retrace) {
      finish_refresh(refresh_);
      ++refresh_;
      vga_.latch_start_address();
    } else if (next == panning_time) {
      vga_.latch_panning();
    } else if (next == timer) {
      ++pit_.delivered;
      raise_timer_interrupt();
    } else {
      raise_keyboard(key->second);
      key.reset();
    }
  }
  now_ = t;
  in_event_ = false;
  music_->advance_to(t);
}

void Machine::finish_refresh(std::int64_t refresh) {
  if (outputs_quiet_ && loud_again_ && loud_again_()) set_outputs_quiet(false);
  if (outputs_quiet_) return;
  RefreshInfo info;
  info.number = refresh;
  info.time = timing::retrace_start(refresh + 1);
  info.start_address = vga_.latched_start_address();
  bool wanted = false;
  for (RefreshObserver* o : observers_) wanted = o->wants_picture(info) || wanted;
  if (wanted) {
    TextFont font{font_};
    compose_picture(vga_, console_, font, refresh, refresh_picture_);
  }
  for (RefreshObserver* o : observers_) o->refresh_finished(info, wanted ? &refresh_picture_ : nullptr);
  if (wanted) backend_.take_picture(info, refresh_picture_);
}

Picture Machine::snapshot() const {
  Picture picture;
  compose_picture(vga_, console_, TextFont{font_}, refresh_, picture);
  return picture;
}

void Machine::wait_status(std::uint8_t bit, bool set) {
  // A retrace wait begins with "wait while the retrace is on": the frame
  // before it has been drawn.
  if (bit == timing::kStatusVerticalRetrace && set && config_.frame_cost > 0 && !backend_.realtime())
    advance_to(now_ + config_.frame_cost);
  // Measured from the end of the previous wait rather than from the wall
  // clock: a live sleep wakes a little late, later than a retrace pulse
  // lasts, and a polling loop would not have missed it.
  wait_until(timing::next_status_change(now_, bit, !set));
}

// --- Interrupts ---------------------------------------------------------------

void Machine::cli() { interrupts_enabled_ = false; }

void Machine::sti() {
  interrupts_enabled_ = true;
  deliver_pending_interrupts();
}

Machine::InterruptHandler Machine::interrupt_vector(int n) const { return vectors_[n & 0xFF]; }

void Machine::set_interrupt_vector(int n, InterruptHandler handler) {
  vectors_[n & 0xFF] = std::move(handler);
}

void Machine::raise_timer_interrupt() {
  if (!interrupts_enabled_ || (pic_mask_ & pic::kTimerIrq) || in_service_timer_) {
    timer_pending_ = true;
    return;
  }
  timer_pending_ = false;
  in_service_timer_ = true;
  interrupts_enabled_ = false;  // the interrupt enters with IF clear
  if (vectors_[kTimerVector]) vectors_[kTimerVector]();
  interrupts_enabled_ = true;   // IRET restores the flag
  // An interrupt raised while the handler ran (a key, the Esc of a quit
  // request) is taken now that the flag is set again.
  deliver_pending_interrupts();
}

void Machine::raise_keyboard(const HostKey& key) {
  // The port keeps the last byte the keyboard sent: for a grey key its own
  // code, which follows the E0h prefix.
  keyboard_port_ = key.pressed ? key.scan : std::uint8_t(key.scan | 0x80);
  pending_key_ = key;
  if (!interrupts_enabled_ || (pic_mask_ & pic::kKeyboardIrq)) {
    keyboard_pending_ = true;
    return;
  }
  keyboard_pending_ = false;
  bios_keyboard_handler();
}

void Machine::deliver_pending_interrupts() {
  if (!interrupts_enabled_) return;
  if (timer_pending_ && !(pic_mask_ & pic::kTimerIrq) && !in_service_timer_) raise_timer_interrupt();
  if (keyboard_pending_ && !(pic_mask_ & pic::kKeyboardIrq) && pending_key_) raise_keyboard(*pending_key_);
}

void Machine::bios_timer_handler() {
  ++bios_ticks_;
  out8(pic::kCommandPort, pic::kEndOfInterrupt);
}

void Machine::bios_keyboard_handler() {
  if (pending_key_ && pending_key_->pressed && key_buffer_.size() < kKeyBufferSize) {
    std::uint8_t ascii = pending_key_->extended && pending_key_->ascii == 0 ? 0xE0 : pending_key_->ascii;
    key_buffer_.push_back(std::uint16_t(pending_key_->scan << 8 | ascii));
  }
  pending_key_.reset();
}

// --- Ports --------------------------------------------------------------------

void Machine::out8(std::uint16_t port, std::uint8_t value) {
  if (port >= vga::kFirstPort && port <= vga::kLastPort) {
    sync_events();
    vga_.out(port, value);
    return;
  }
  sync();
  switch (port) {
    case pic::kCommandPort:
      // Non-specific end of interrupt: the highest level in service ends.
      if ((value & 0xE0) == pic::kEndOfInterrupt) {
        in_service_timer_ = false;  // the BIOS keyboard handler is modelled as done at once
        deliver_pending_interrupts();
      }
      break;
    case pic::kMaskPort:
      pic_mask_ = value;
      deliver_pending_interrupts();
      break;
    case pit::kChannel0Port:
    case pit::kModePort:
      write_pit(port, value);
      break;
    default:
      break;
  }
}

void Machine::write_pit(std::uint16_t port, std::uint8_t value) {
  if (port == pit::kModePort) {
    // Only channel 0 with low-then-high access is modelled.
    if ((value >> 6) == 0) pit_.expects_high_byte = false;
    return;
  }
  if (!pit_.expects_high_byte) {
    pit_.low_byte = value;
    pit_.expects_high_byte = true;
    return;
  }
  pit_.expects_high_byte = false;
  std::uint32_t count = std::uint32_t(value) << 8 | pit_.low_byte;
  pit_.count = count == 0 ? 65536 : count;
  pit_.programmed_at = now_;
  pit_.delivered = 0;
  next_event_ = std::min(next_event_, next_timer_interrupt());
}

std::uint8_t Machine::in8(std::uint16_t port) {
  if (port != vga::kInputStatus1Port && port >= vga::kFirstPort && port <= vga::kLastPort) {
    sync_events();
    return vga_.in(port);
  }
  sync();
  switch (port) {
    case pic::kMaskPort: return pic_mask_;
    case keyboard::kDataPort: return keyboard_port_;
    case vga::kInputStatus1Port: {
      if (!backend_.realtime()) advance_to(now_ + kStatusReadCost);
      vga_.reset_attribute_flip_flop();
      return timing::input_status(now_);
    }
    default:
      return 0xFF;
  }
}

// --- Processor checks -------------------------------------------------------

std::uint16_t Machine::push_sp_then_pop(std::uint16_t sp) const {
  return config_.processor == Processor::i8086 ? std::uint16_t(sp - 2) : sp;
}

std::array<std::uint8_t, 6> Machine::store_gdtr() const {
  std::array<std::uint8_t, 6> gdtr{0xFF, 0xFF, 0, 0, 0, 0};
  if (config_.processor == Processor::i80286) gdtr[5] = 0xFF;
  return gdtr;
}

// --- BIOS ---------------------------------------------------------------------

Machine::DisplayCombination Machine::bios_display_combination() const {
  if (!config_.display_combination_supported) return {0x00, 0x00};
  return {0x1A, config_.active_display_code};
}

void Machine::bios_set_mode(std::uint8_t mode) {
  sync();
  vga_.set_mode(mode);
  console_.clear();
  end_console_line();
}

void Machine::bios_set_overscan(std::uint8_t colour) {
  sync();
  vga_.set_overscan(colour);
}

void Machine::bios_teletype(std::uint8_t ch) {
  console_.teletype(ch);
  // The BIOS moves the hardware cursor with the text (CRTC 0Eh/0Fh).
  const auto at = std::uint16_t(console_.cursor_row() * TextConsole::kColumns + console_.cursor_column());
  vga_.out(vga::kCrtcIndexPort, crtc::kCursorLocationHigh);
  vga_.out(vga::kCrtcDataPort, std::uint8_t(at >> 8));
  vga_.out(vga::kCrtcIndexPort, crtc::kCursorLocationLow);
  vga_.out(vga::kCrtcDataPort, std::uint8_t(at));
}

void Machine::bios_wait_microseconds(std::uint32_t us) {
  sync();
  wait_until(now_ + timing::Nanos(us) * 1000);
}

std::optional<std::uint16_t> Machine::bios_peek_key() {
  sync();
  if (key_buffer_.empty()) return std::nullopt;
  return key_buffer_.front();
}

std::uint16_t Machine::bios_read_key() {
  sync();
  bool told_observers = false;
  while (key_buffer_.empty()) {
    if (!told_observers) {
      told_observers = true;
      for (RefreshObserver* o : observers_)
        if (o->wants_key_wait_picture()) o->key_wait_started(snapshot());
    }
    if (backend_.realtime()) {
      wait_until(now_ + 5'000'000);
      sync();
      continue;
    }
    // A quit request made while the program waits (the title page) is its
    // answer: Esc, before anyone else answers.
    check_quit();
    if (!key_buffer_.empty()) break;
    std::optional<HostKey> key = backend_.key_when_idle();
    if (!key) key = kEscape;  // an offline run nobody answers: leave
    raise_keyboard(*key);
    if (key->pressed) {
      HostKey release = *key;
      release.pressed = false;
      raise_keyboard(release);
    }
  }
  std::uint16_t key = key_buffer_.front();
  key_buffer_.pop_front();
  return key;
}

// --- DOS ----------------------------------------------------------------------

void Machine::dos_print(std::string_view text) {
  text = text.substr(0, text.find('$'));
  for (char c : text) bios_teletype(std::uint8_t(c));
  if (text.empty()) return;
  for (ConsoleObserver* o : console_observers_) o->printed(text);
}

void Machine::end_console_line() {
  for (ConsoleObserver* o : console_observers_) o->line_should_end();
}

std::uint8_t* Machine::memory(std::uint16_t segment) {
  return conventional_.data() + std::size_t(segment) * 16;
}

void Machine::dos_terminate(int status) {
  exit_status_ = status;
  end_console_line();
}

void Machine::set_music_device(std::unique_ptr<MusicDevice> device) {
  music_ = device ? std::move(device) : std::make_unique<SilentMusicDevice>();
}

void Machine::set_outputs_quiet(bool quiet) {
  loud_again_ = nullptr;
  if (quiet == outputs_quiet_) return;
  // No sync to the wall clock first: the run-up goes on from the machine's
  // own time, so a live run-up starts where the program stands (just after
  // a retrace, for the show's), as a whole run's does, not microseconds
  // later, and lands on the same refreshes and samples.
  check_quit();
  outputs_quiet_ = quiet;
  backend_.set_fast_forward(quiet, now_);
  music_->set_quiet(quiet, now_);
}

void Machine::set_outputs_quiet_until(std::function<bool()> loud_again) {
  set_outputs_quiet(true);
  loud_again_ = std::move(loud_again);
}

Machine::Moment Machine::moment() const {
  return Moment{vga_,          console_,        dos_memory_,       conventional_,     now_,
                refresh_,      interrupts_enabled_, pic_mask_,     timer_pending_,    keyboard_pending_,
                in_service_timer_, pit_,        bios_ticks_,       keyboard_port_,    key_buffer_,
                pending_key_};
}

void Machine::return_to(const Moment& m) {
  vga_ = m.vga;
  console_ = m.console;
  dos_memory_ = m.dos_memory;
  conventional_ = m.conventional;
  now_ = m.now;
  refresh_ = m.refresh;
  interrupts_enabled_ = m.interrupts_enabled;
  pic_mask_ = m.pic_mask;
  timer_pending_ = m.timer_pending;
  keyboard_pending_ = m.keyboard_pending;
  in_service_timer_ = m.in_service_timer;
  pit_ = m.pit;
  bios_ticks_ = m.bios_ticks;
  keyboard_port_ = m.keyboard_port;
  key_buffer_ = m.key_buffer;
  pending_key_ = m.pending_key;
  // The way out that the seek took is behind it.
  quit_seen_ = false;
  music_->time_line_jumped(now_);
}

}  // namespace orb
