// Starts a program as a child process, drains its standard output through a pipe as the
// BBS does, and measures the wall time from the start to the end of the wait, and the
// program's peak resident memory.
#pragma once

#include <string>
#include <vector>

namespace bench_support {

struct TimedRun {
  std::vector<std::string> argv;  // argv[0] is the path executed
  std::string working_directory;
  std::vector<std::string> environment;  // "NAME=value", the whole environment
};

struct TimedResult {
  double seconds = 0;
  int exit_code = -1;  // -1 when it did not end normally
  long peak_kib = 0;   // the largest resident set the program reached
  std::string output;
};

TimedResult timed_run(const TimedRun& run);

}  // namespace bench_support
