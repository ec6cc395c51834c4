#include "host/signal_guard.h"

#include <atomic>
#include <csignal>

namespace orb {

namespace {

std::atomic<bool> g_signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void on_signal(int) { g_signalled.store(true); }

struct sigaction g_old_int, g_old_term, g_old_pipe;
std::atomic<int> g_guards{0};

void take_over(int signal, const struct sigaction& action, struct sigaction& old) {
  sigaction(signal, nullptr, &old);
  // A signal the program was started to ignore (nohup, a script's
  // background job) stays ignored, as the one who started it asked.
  if (old.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
}

}  // namespace

SignalGuard::SignalGuard() {
  if (g_guards++ > 0) return;
  g_signalled = false;
  struct sigaction action{};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;  // the second signal acts as usual
  take_over(SIGINT, action, g_old_int);
  take_over(SIGTERM, action, g_old_term);
  // A reader that goes away (`orb --headless | head -1`) must not end the
  // program in the middle of writing its files: writes to the pipe fail
  // quietly instead and the run finishes.
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &g_old_pipe);
}

SignalGuard::~SignalGuard() {
  if (--g_guards > 0) return;
  sigaction(SIGINT, &g_old_int, nullptr);
  sigaction(SIGTERM, &g_old_term, nullptr);
  sigaction(SIGPIPE, &g_old_pipe, nullptr);
}

bool SignalGuard::signalled() { return g_guards.load() > 0 && g_signalled.load(); }

void SignalAtMoment::refresh_finished(const RefreshInfo&, const Picture*) {
  const ShowFacts show = probe_.now();
  if (!at_title_ && show.clock_running && show.frame_clock >= clock_) raise_once();
}

void SignalAtMoment::key_wait_started(const Picture&) {
  if (at_title_) raise_once();
}

void SignalAtMoment::raise_once() {
  if (raised_) return;
  raised_ = true;
  std::raise(signal_);
}

}  // namespace orb
