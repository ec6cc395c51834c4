// signal_guard.h on Windows: Ctrl+C and Ctrl+Break in the console orb was
// started from, and the console window closing, are the requests to leave
// that SIGINT is on POSIX systems (signal_number() says SIGINT). They come
// as console control events on a thread of their own; the handler sets the
// flag the program polls. A second Ctrl+C ends the program the usual way,
// should it hang. Once a handler returns from the close event, Windows ends
// the program (and does so anyway a few seconds later), so the handler
// waits instead: the program finishes its outputs and returns from main,
// which ends this thread with it. A program started with Ctrl+C turned off
// (a new process group) keeps it off: a handler does not turn it on.
#include <windows.h>
#include <atomic>
#include <csignal>

#include "host/signal_guard.h"

namespace orb {

namespace {

std::atomic<int> g_signal{0};  // the first that came
std::atomic<int> g_guards{0};

bool note(int number) {
  int none = 0;
  return g_signal.compare_exchange_strong(none, number);
}

BOOL WINAPI on_console_event(DWORD event) {
  const bool first = note(SIGINT);
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return first ? TRUE : FALSE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

SignalGuard::SignalGuard() {
  if (g_guards++ > 0) return;
  g_signal = 0;
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

SignalGuard::~SignalGuard() {
  if (--g_guards > 0) return;
  SetConsoleCtrlHandler(on_console_event, FALSE);
}

bool SignalGuard::signalled() { return g_guards.load() > 0 && g_signal.load() != 0; }

int SignalGuard::signal_number() { return g_guards.load() > 0 ? g_signal.load() : 0; }

// What the console's handler does for Ctrl+C, with the number asked for
// (msvcrt's raise() knows no SIGTERM handler of ours, nor SIGHUP).
void SignalAtMoment::raise_once() {
  if (raised_) return;
  raised_ = true;
  note(signal_);
}

}  // namespace orb
