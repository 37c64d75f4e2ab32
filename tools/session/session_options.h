// The command line of brevix-session: where the callsign comes from and which
// settings file to read.
#pragma once

#include <string>

namespace session {

struct SessionOptions {
  std::string callsign;                                    // --call CALL
  bool callsign_from_first_line = false;                   // --call-from-first-line
  std::string settings_path = "/etc/brevix/session.conf";  // --config FILE
  bool check_only = false;                                 // --check: report on the settings and stop
  bool help = false;                                       // --help
};

// Fills options from argv; returns 0 (after printing the reason and the usage to the
// error stream) when the command line is not usable.
int parse_session_options(int argc, const char* const* argv, SessionOptions& options);

// The usage text, for --help.
const char* session_usage();

}  // namespace session
