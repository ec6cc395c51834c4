#pragma once
// Another program run as a child: started from an argument list (never
// through a shell, since names in it may come from the user), optionally
// fed through a pipe to its standard input, its messages kept in a file.
#include <string>
#include <vector>

namespace orb {

// Whether `name` is an executable on PATH.
bool program_on_path(const std::string& name);

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // a child still running is stopped and waited for
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // args[0] is looked up on PATH. Its standard output goes nowhere, its
  // standard error to `log_path`. The child gets a process group of its
  // own, so a Ctrl+C in the terminal reaches only this program, which then
  // decides what becomes of the child.
  bool start(const std::vector<std::string>& args, bool pipe_stdin, const std::string& log_path,
             std::string& error);
  // Writes everything to the child's standard input; false once the child
  // no longer reads (it ended or failed).
  bool write_all(const void* data, std::size_t bytes);
  void close_stdin();
  // Waits for the end; true when it exited with status 0.
  bool wait();
  bool running() const { return pid_ > 0; }

 private:
  int pid_ = -1;
  int stdin_fd_ = -1;
};

// The last non-empty line of a text file (a child's log), or "".
std::string last_line_of(const std::string& path);

}  // namespace orb
