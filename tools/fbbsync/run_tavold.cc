// Child process for the index build. The BBS shows a PG program's standard output to
// the user, so the builder's report goes to /dev/null.
#include "tools/fbbsync/run_tavold.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace fbbsync {

int run_tavold(const std::string& tavold_path, const std::string& wp_directory) {
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    int null_output = open("/dev/null", O_WRONLY);
    if (null_output >= 0) dup2(null_output, STDOUT_FILENO);
    const char* arguments[] = {tavold_path.c_str(), wp_directory.c_str(), nullptr};
    execv(tavold_path.c_str(), const_cast<char* const*>(arguments));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) return -1;
  return WEXITSTATUS(status);
}

}  // namespace fbbsync
