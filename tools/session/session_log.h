// Where brevix-session tells the sysop what went wrong: standard error, unless that is
// a socket, the user's connection (inetd hands it over as standard error too), in
// which case the system log.
#pragma once

namespace session {

// Decides where problems go, from what standard error is; a standard error that is a
// socket is pointed at /dev/null so that nothing else reaches the user by it.
void start_session_log();

void log_problem(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace session
