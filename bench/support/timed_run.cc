// The timed start, run and wait of one program.
#include "bench/support/timed_run.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/child_process.h"

namespace bench_support {

TimedResult timed_run(const TimedRun& run) {
  platform::ChildCommand command;
  command.argv = run.argv;
  command.working_directory = run.working_directory;
  command.environment = run.environment;
  command.input = platform::ChildStream::null;
  command.output = platform::ChildStream::pipe;
  command.errors = platform::ChildStream::null;
  TimedResult result;
  platform::ChildProcess child;
  // The child is spawned, not forked: a fork would copy the page tables of the
  // benchmark's large heap (the callbook it built) into every timed run, which the BBS's
  // own start of a program does not pay.
  const auto start = std::chrono::steady_clock::now();
  if (child.start(command) == 0) {
    char buffer[8192];
    while (true) {
      ssize_t n = read(child.output_fd(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      result.output.append(buffer, static_cast<std::size_t>(n));
    }
    child.close_output();
    result.exit_code = child.wait();
    result.peak_kib = child.peak_resident_kib();
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

}  // namespace bench_support
