// Problems to standard error or to syslog.
#include "tools/session/session_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "platform/console.h"

namespace session {

namespace {

// Chooses between standard error and the system log once and keeps the choice here for later
// reports. start_session_log has to run before the first log_problem, since until then messages go
// to standard error even when that is the user's socket.
bool to_syslog = false;

}  // namespace

void start_session_log() {
  struct stat status;
  bool is_socket = fstat(STDERR_FILENO, &status) == 0 && S_ISSOCK(status.st_mode);
  if (!is_socket) return;
  to_syslog = true;
  openlog("brevix-session", LOG_PID, LOG_DAEMON);
  int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd >= 0) {
    // The duplicate does not inherit O_CLOEXEC, so programs started later also have /dev/null as
    // standard error.
    dup2(null_fd, STDERR_FILENO);
    close(null_fd);
  }
}

void log_problem(const char* format, ...) {
  char text[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  // Passed as an argument, so a percent sign in the text is not read as a format.
  if (to_syslog) syslog(LOG_WARNING, "%s", text);
  else platform::error_printf("brevix-session: %s\n", text);
}

}  // namespace session
