// Process runner for black-box tests: the program started as a child process with its
// three standard streams on pipes, fed and drained together.
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/child_process.h"

namespace test_support {

namespace {

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

platform::ChildCommand child_command(const ProgramRun& run) {
  platform::ChildCommand command;
  command.argv = run.argv;
  command.working_directory = run.working_directory;
  command.environment = platform::environment_with({run.environment.begin(), run.environment.end()});
  // The program under test meets a closed pipe as it would under the BBS.
  command.default_sigpipe = true;
  return command;
}

ProgramResult run_program(const ProgramRun& run) {
  platform::ChildCommand command = child_command(run);
  command.input = command.output = command.errors = platform::ChildStream::pipe;
  platform::ChildProcess child;
  if (child.start(command) != 0) {
    // As a shell reports a program it cannot run.
    ProgramResult not_run;
    not_run.exit_code = 127;
    return not_run;
  }
  int in_fd = child.input_fd();
  const int out_fd = child.output_fd();
  const int err_fd = child.errors_fd();
  set_nonblocking(in_fd);
  set_nonblocking(out_fd);
  set_nonblocking(err_fd);

  ProgramResult result;
  std::size_t written = 0;
  if (run.standard_input.empty()) {
    child.close_input();
    in_fd = -1;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.timeout_seconds * test_time_scale());
  bool out_open = true, err_open = true;
  while (out_open || err_open) {
    pollfd fds[3] = {{out_open ? out_fd : -1, POLLIN, 0}, {err_open ? err_fd : -1, POLLIN, 0}, {in_fd, POLLOUT, 0}};
    int remaining_ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (remaining_ms <= 0) {
      child.kill_now();
      break;
    }
    if (poll(fds, 3, remaining_ms) < 0) continue;
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) (i == 0 ? result.output : result.errors).append(buffer, static_cast<std::size_t>(n));
      else if (n == 0) (i == 0 ? out_open : err_open) = false;
    }
    if (in_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const long n = child.write_input(run.standard_input.data() + written, run.standard_input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0 || written == run.standard_input.size()) {
        child.close_input();
        in_fd = -1;
      }
    }
  }
  child.close_input();
  child.close_output();
  child.close_errors();
  result.exit_code = child.wait();
  return result;
}

std::string built_program(const std::string& name) { return std::string(SUITE_BIN_DIR) + "/" + name; }

namespace {

void preload_faketime(ProgramRun& run, const std::string& when) {
  // $LIB is the loader's own: it names the program's architecture's library directory.
  run.environment["LD_PRELOAD"] = "/usr/$LIB/faketime/libfaketime.so.1";
  run.environment["FAKETIME"] = when.starts_with("+") || when.starts_with("-") ? when : "@" + when;
}

}  // namespace

// Debian 12's libfaketime for armhf has only the 32-bit time calls, which the suite,
// built with a 64-bit time_t, never makes: there the clock stays the system's.
bool clock_can_be_faked() {
  static const bool reaches = [] {
    if (!std::filesystem::exists("/usr/bin/faketime")) return false;
    ProgramRun probe;
    probe.argv = {built_program("clock_probe")};
    probe.environment["TZ"] = "UTC";
    // AddressSanitizer refuses a preloaded library before its run-time unless told.
    probe.environment["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    preload_faketime(probe, "2001-09-09 01:46:40");
    const ProgramResult result = run_program(probe);
    return result.exit_code == 0 && result.output.rfind("100000000", 0) == 0;
  }();
  return reaches;
}

bool fake_clock(ProgramRun& run, const std::string& when) {
  if (!clock_can_be_faked()) return false;
  preload_faketime(run, when);
  return true;
}

int test_time_scale() { return SUITE_TEST_TIME_SCALE; }

bool starts_under_address_limit(const std::string& program, long kib) {
  ProgramRun run;
  run.argv = {"/bin/sh", "-c", "ulimit -v " + std::to_string(kib) + " && exec \"$0\" --help", program};
  const ProgramResult result = run_program(run);
  return result.exit_code == 0 && !result.output.empty();
}

}  // namespace test_support
