#include "host/signal_guard.h"

#include <atomic>
#include <csignal>

namespace orb {

namespace {

std::atomic<int> g_signal{0};  // the first that came
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void on_signal(int number) {
  int none = 0;
  g_signal.compare_exchange_strong(none, number);
}

struct sigaction g_old_int, g_old_term, g_old_hup, g_old_pipe;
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
  g_signal = 0;
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;  // the second signal acts as usual
  take_over(SIGINT, action, g_old_int);
  take_over(SIGTERM, action, g_old_term);
  // A terminal closed under the program asks it to leave as SIGTERM does.
  take_over(SIGHUP, action, g_old_hup);
  // A reader that goes away (`orb --headless | head -1`) must not end the
  // program in the middle of writing its files: writes to the pipe fail
  // quietly instead and the run finishes.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &g_old_pipe);
}

SignalGuard::~SignalGuard() {
  if (--g_guards > 0) return;
  sigaction(SIGINT, &g_old_int, nullptr);
  sigaction(SIGTERM, &g_old_term, nullptr);
  sigaction(SIGHUP, &g_old_hup, nullptr);
  sigaction(SIGPIPE, &g_old_pipe, nullptr);
}

bool SignalGuard::signalled() { return g_guards.load() > 0 && g_signal.load() != 0; }

int SignalGuard::signal_number() { return g_guards.load() > 0 ? g_signal.load() : 0; }

void SignalAtMoment::raise_once() {
  if (raised_) return;
  raised_ = true;
  std::raise(signal_);
}

}  // namespace orb
