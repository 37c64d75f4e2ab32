// The settings of brevix-session, /etc/brevix/session.conf: NAME=value lines in the
// form of common/settings_file.h, read without a shell.
#pragma once

#include <map>
#include <string>

namespace session {

struct SessionSettings {
  // The lookup server, started as the BBS starts it: in its directory, which holds the
  // link to the BREVIX.CFG whose first line names $SYSDIR/INIT.SRV.
  std::string brevix = "/usr/lib/brevix/session/brevix";  // BREVIX
  // The session's own INF.SYS and INIT.SRV, and its wp/ link to the white pages.
  std::string system_directory = "/var/lib/brevix/session/";  // SYSDIR
  std::string qth;                                            // QTH ($c)
  std::string sysop_first_name;                               // SYSOP_NAME ($V)
  std::string sysop_callsign;                                 // SYSOP_CALL ($O)
  int language = 0;                                           // LANGUAGE, of new users
  std::string white_pages;                                    // WHITE_PAGES, "" for none
  std::string line_end = "\r";                                // LINE_END: CR or CRLF
  int idle_seconds = 600;                                     // IDLE_TIMEOUT
  int session_seconds = 3600;                                 // SESSION_LIMIT
  int max_users = 5000;                                       // MAX_USERS, records in INF.SYS
  int state_days = 90;                                        // STATE_DAYS, state files kept
  int max_state_files = 10000;                                // MAX_STATE_FILES, state files kept
  std::map<std::string, std::string> exported;                // set for the session
};

// Reads the file over the defaults. Returns 1 when every line was taken, 0 when a line
// or a value was refused (each named on the error stream, the defaults kept for it),
// -1 when the file cannot be opened.
int read_session_settings(const std::string& path, SessionSettings& settings);

}  // namespace session
