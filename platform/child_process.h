// Starting another program as a child process, with posix_spawn: the arguments go
// straight into its argument vector (never through a shell), and the parent's memory is
// shared with the child until the exec instead of copied, so a parent with a large heap
// or several threads starts a child as cheaply and safely as a small one.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Where one of the child's standard streams goes.
enum class ChildStream {
  inherit,  // the parent's own
  null,     // /dev/null
  pipe,     // a pipe whose other end the parent holds
  file,     // output and errors only: the file named in the command, created or emptied
};

struct ChildCommand {
  std::vector<std::string> argv;  // argv[0] is the path executed, as the child's directory sees it
  std::string working_directory;  // empty: the parent's
  // The whole environment, "NAME=value"; none: the parent's.
  std::optional<std::vector<std::string>> environment;
  ChildStream input = ChildStream::inherit;
  ChildStream output = ChildStream::inherit;
  ChildStream errors = ChildStream::inherit;
  std::string output_file;  // with output = ChildStream::file
  std::string errors_file;  // with errors = ChildStream::file
  // A parent that ignores SIGPIPE would hand that on; most programs expect the default.
  bool default_sigpipe = false;
};

// A started child. The parent's pipe ends are closed when the child is destroyed or
// the pipe is closed through close_input/close_output/close_errors.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Starts the command; 0, or the error number of the failed start (a missing or
  // unrunnable program, or a file for its output that cannot be written, included).
  int start(const ChildCommand& command);

  // The parent's ends of the pipes asked for; -1 otherwise.
  int input_fd() const { return input_fd_; }
  int output_fd() const { return output_fd_; }
  int errors_fd() const { return errors_fd_; }
  void close_input();
  void close_output();
  void close_errors();

  // Writes to the child's input pipe as write(2) does, but a child that has already
  // ended or closed its input gives -1 with EPIPE, never a SIGPIPE to the parent: the
  // child starts before the parent writes, so it may well be gone.
  long write_input(const char* bytes, std::size_t size);

  void kill_now();

  // Waits for the child's end: its exit code, or -1 when a signal ended it.
  int wait();

  // After wait: the largest resident set the child reached, in KiB. Until its exec the
  // child runs in the parent's memory, and the kernel counts the parent's peak so far
  // into the child's: the figure is the child's own only where the parent's peak stays
  // below it.
  long peak_resident_kib() const { return peak_resident_kib_; }

 private:
  pid_t pid_ = -1;
  long peak_resident_kib_ = 0;
  int input_fd_ = -1;
  int output_fd_ = -1;
  int errors_fd_ = -1;
};

// The parent's environment with the changes made, in its order: a value sets or adds
// the variable, none removes it.
std::vector<std::string> environment_with(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& changes);

}  // namespace platform
