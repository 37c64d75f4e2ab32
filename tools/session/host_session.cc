// The turn loop of brevix-session over the shared PG session.
#include "tools/session/host_session.h"

#include <optional>

#include "tools/pg-session/pg_turns.h"
#include "tools/session/greeting_callsign.h"
#include "tools/session/session_log.h"
#include "tools/session/user_file.h"

namespace session {

namespace {

// Holds one user's session as a series of turns: an opening turn without words brings the
// greeting, then each line from the connection drives one more. A quiet, timed-out or departed
// user ends it from inside the loop, so the code after the loop handles only endings that came
// from a turn.
constexpr const char* IDLE_TEXT = "\nNo input for a while: the callbook session ends.\n";
constexpr const char* LIMIT_TEXT = "\nThe callbook session has reached its time limit.\n";

}  // namespace

int hold_session(const SessionSettings& settings, UserConnection& connection, const std::string& callsign,
                 const std::string& record) {
  pg_session::PgUser user;
  user.callsign = callsign;
  user.record = record;
  pg_session::PgSession session(pg_session::place_of(settings.brevix), user, "");
  auto show = [&connection](std::string_view text) { connection.send(text); };

  // The node has started the service: the BBS's first call, at level 0, with no words.
  // It greets the user, by the record's callsign where the user file holds one.
  std::optional<GreetingCallsign> greeting;
  // "N0CALL-3" gives "N0CALL"; without a hyphen find returns npos and substr keeps the whole
  // callsign.
  if (record == NO_RECORD) greeting.emplace(callsign.substr(0, callsign.find('-')));
  // Only this turn goes through greeting; later ones use show, so a "()" in their output is left
  // alone.
  pg_session::TurnResult result = session.turn("", [&](std::string_view text) {
    if (greeting) connection.send(greeting->fill(text));
    else connection.send(text);
  });
  // Sent once the turn is over and before the next line is awaited, so a "(" at the very end of
  // the greeting still reaches the user.
  if (greeting) connection.send(greeting->rest());
  while (pg_session::session_goes_on(result.end)) {
    std::string line;
    switch (connection.next_line(line)) {
      case Wait::line: result = session.turn(line, show); continue;
      case Wait::idle: connection.send(IDLE_TEXT); return EXIT_BACK_TO_NODE;
      case Wait::session_over: connection.send(LIMIT_TEXT); return EXIT_BACK_TO_NODE;
      case Wait::gone: return EXIT_BACK_TO_NODE;
    }
  }
  switch (result.end) {
    case pg_session::TurnEnd::back_to_bbs:
    case pg_session::TurnEnd::run_command: return EXIT_BACK_TO_NODE;
    case pg_session::TurnEnd::disconnect: return EXIT_DISCONNECT;
    default: break;
  }
  // The remaining endings are failures: the user gets one general text, while the log gets the
  // program, callsign and exit code.
  connection.send(OUT_OF_ORDER_TEXT);
  if (result.end == pg_session::TurnEnd::not_started) {
    log_problem("cannot start %s for %s", settings.brevix.c_str(), callsign.c_str());
  } else {
    log_problem("%s ended abnormally (exit code %d) for %s at turn %d", settings.brevix.c_str(), result.code,
                callsign.c_str(), session.level());
  }
  return EXIT_FAILED;
}

}  // namespace session
