// brevix-session, the callbook service for packet node software: it holds one user's
// session on standard input and output, as inetd, a systemd socket, URONode and ax25d
// hand it over, and runs brevix once per line exactly as a BBS does, keeping a user
// file and an INIT.SRV of its own for it.
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "common/bbs_callsign.h"
#include "platform/console.h"
#include "platform/run_end.h"
#include "tools/session/host_session.h"
#include "tools/session/session_files.h"
#include "tools/session/session_log.h"
#include "tools/session/session_options.h"
#include "tools/session/session_settings.h"
#include "tools/session/user_connection.h"

namespace {

constexpr const char* NO_CALLSIGN_TEXT = "\nNo valid callsign came from the node; the callbook session ends.\n";

std::string upper_case_without_blanks(std::string text) {
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A refused callsign as the log can show it: printable, and not long.
std::string shown(const std::string& text) {
  std::string out;
  for (char c : text.substr(0, 40)) out += c >= ' ' && c <= '~' ? c : '?';
  return out;
}

session::SessionSettings load_settings(const session::SessionOptions& options) {
  session::SessionSettings settings;
  int read = session::read_session_settings(options.settings_path, settings);
  if (options.check_only) {
    if (read < 0) platform::console_printf("%s cannot be opened: the defaults hold\n", options.settings_path.c_str());
    else
      platform::console_printf("%s: %s\n", options.settings_path.c_str(),
                               read == 1 ? "all settings taken" : "see above");
    platform::end_run(read == 0 ? session::EXIT_FAILED : 0);
  }
  if (read < 0) session::log_problem("cannot open %s: the defaults hold", options.settings_path.c_str());
  if (read == 0)
    session::log_problem("%s has lines it cannot take: brevix-session --check names them",
                         options.settings_path.c_str());
  return settings;
}

int run(int argc, char** argv) {
  // A user who drops the connection must not end the session in the middle of a write
  // of the user file; the next read notices that the user has gone.
  signal(SIGPIPE, SIG_IGN);
  session::start_session_log();
  session::SessionOptions options;
  if (session::parse_session_options(argc, argv, options) == 0) return session::EXIT_FAILED;
  if (options.help) {
    platform::console_write(session::session_usage());
    return 0;
  }
  session::SessionSettings settings = load_settings(options);
  for (const auto& [name, value] : settings.exported) setenv(name.c_str(), value.c_str(), 1);

  session::UserConnection connection(settings.line_end, std::chrono::seconds(settings.idle_seconds),
                                     std::chrono::steady_clock::now() + std::chrono::seconds(settings.session_seconds));
  std::string callsign = options.callsign;
  if (options.callsign_from_first_line && connection.next_line(callsign) != session::Wait::line) {
    return session::EXIT_BACK_TO_NODE;
  }
  callsign = upper_case_without_blanks(callsign);
  if (!common::is_bbs_callsign(callsign.c_str())) {
    connection.send(NO_CALLSIGN_TEXT);
    session::log_problem("refused the callsign \"%s\"", shown(callsign).c_str());
    return session::EXIT_FAILED;
  }
  std::string record = session::prepare_session_files(settings, callsign);
  if (record.empty()) {
    connection.send(session::OUT_OF_ORDER_TEXT);
    return session::EXIT_FAILED;
  }
  return session::hold_session(settings, connection, callsign, record);
}

}  // namespace

int main(int argc, char** argv) { platform::run_main(argc, argv, run, "brevix-session", session::EXIT_FAILED); }
