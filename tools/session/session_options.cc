// Parsing brevix-session's command line.
#include "tools/session/session_options.h"

#include <string_view>

#include "platform/console.h"

namespace session {

namespace {

constexpr const char* USAGE =
    "usage: brevix-session [--config FILE] --call CALL\n"
    "       brevix-session [--config FILE] --call-from-first-line\n"
    "       brevix-session [--config FILE] --check\n"
    "  Holds one user's callbook session on standard input and output, as node software\n"
    "  hands it over (inetd, a systemd socket, URONode's ExtCmd, ax25d), running brevix\n"
    "  once per line as a BBS does.\n"
    "  --call CALL               the user's callsign, as the node gives it (%S)\n"
    "  --call-from-first-line    the first line from the node is the callsign (LinBPQ)\n"
    "  --config FILE             settings instead of /etc/brevix/session.conf\n"
    "  --check                   report on the settings and exit: 0 when all are taken\n";

int refuse(const char* reason, std::string_view detail) {
  platform::error_printf("brevix-session: %s%.*s\n%s", reason, static_cast<int>(detail.size()), detail.data(), USAGE);
  return 0;
}

}  // namespace

const char* session_usage() { return USAGE; }

int parse_session_options(int argc, const char* const* argv, SessionOptions& options) {
  bool call_given = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      return 1;
    }
    if (argument == "--call-from-first-line") {
      options.callsign_from_first_line = true;
    } else if (argument == "--check") {
      options.check_only = true;
    } else if (argument == "--call" || argument == "--config") {
      if (i + 1 >= argc) return refuse("missing value after ", argument);
      if (argument == "--call") {
        options.callsign = argv[++i];
        call_given = true;
      } else {
        options.settings_path = argv[++i];
      }
    } else {
      return refuse("unexpected argument ", argument);
    }
  }
  if (options.check_only) return 1;
  if (call_given == options.callsign_from_first_line) {
    return refuse("give either --call CALL or --call-from-first-line", "");
  }
  return 1;
}

}  // namespace session
