// One run of a PG program with fork and execv, its output read through a pipe.
#include "tools/pg-session/pg_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/console.h"
#include "platform/dos_path.h"

namespace pg_session {

namespace {

// Child side: never returns. Only async-signal-safe calls until execv.
[[noreturn]] void exec_program(const ProgramPlace& place, const std::vector<std::string>& arguments,
                               const std::string& bbs_directory, int output_fd) {
  dup2(output_fd, STDOUT_FILENO);
  close(output_fd);
  int null_fd = open("/dev/null", O_RDONLY);
  if (null_fd >= 0) {
    dup2(null_fd, STDIN_FILENO);
    close(null_fd);
  }
  // A host that outlives a vanished user ignores SIGPIPE; the program gets the default.
  signal(SIGPIPE, SIG_DFL);
  if (chdir(place.directory.c_str()) != 0) _exit(EXIT_NOT_STARTED);
  if (!bbs_directory.empty()) setenv("DOS_DRIVE_C", bbs_directory.c_str(), 1);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(place.name.c_str(), argv.data());
  _exit(EXIT_NOT_STARTED);
}

}  // namespace

ProgramPlace place_of(const std::string& program) {
  std::string absolute = platform::program_path_as_dos(program);
  std::size_t slash = absolute.rfind('/');
  return {absolute.substr(0, slash == 0 ? 1 : slash), "./" + absolute.substr(slash + 1)};
}

int run_program_once(const ProgramPlace& place, const std::vector<std::string>& arguments,
                     const std::string& bbs_directory, const OutputSink& output) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return -1;
  platform::console_flush();
  pid_t pid = fork();
  if (pid < 0) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    return -1;
  }
  if (pid == 0) {
    close(pipe_fds[0]);
    exec_program(place, arguments, bbs_directory, pipe_fds[1]);
  }
  close(pipe_fds[1]);
  char buffer[4096];
  while (true) {
    ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  close(pipe_fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (!WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace pg_session
