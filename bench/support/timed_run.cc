// The timed start, run and wait of one program.
#include "bench/support/timed_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace bench_support {

namespace {

std::vector<char*> pointers(const std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (const std::string& text : texts) out.push_back(const_cast<char*>(text.c_str()));
  out.push_back(nullptr);
  return out;
}

}  // namespace

TimedResult timed_run(const TimedRun& run) {
  // Built before the clock starts so that only the run itself is timed.
  std::vector<char*> argv = pointers(run.argv);
  std::vector<char*> envp = pointers(run.environment);
  TimedResult result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (!run.working_directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.working_directory.c_str());
  // posix_spawn shares the benchmark's memory with the child until the exec, as the
  // BBS's own start of a program costs: a fork would copy the page tables of the
  // benchmark's large heap (the callbook it built) into every timed run.
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  char buffer[8192];
  while (spawned == 0) {
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  rusage usage{};
  while (spawned == 0 && wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (spawned == 0 && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  result.peak_kib = usage.ru_maxrss;
  return result;
}

}  // namespace bench_support
