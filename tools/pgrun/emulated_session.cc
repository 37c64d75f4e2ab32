// pgrun's side of the session: lines from its input, the program's output on the
// console, and what the BBS would do told in "***" lines.
#include "tools/pgrun/emulated_session.h"

#include <string>

#include "platform/console.h"
#include "platform/dos_path.h"
#include "tools/pg-session/pg_turns.h"

namespace pgrun {

namespace {

// Plays the BBS's side of a session: each input line becomes one turn of a PgSession, the
// program's output reaches the console through a callback while the turn runs, and the way the
// turn ended decides whether the loop reads on or returns. The echo, the callback and say share
// last_byte, which is how say knows whether the output so far needs a newline first.
void say(char& last_byte, const char* text) {
  if (last_byte != '\n') platform::console_write("\n");
  platform::console_write(text);
  last_byte = '\n';
}

// getline takes the newline but leaves the carriage return of a CRLF line, which would otherwise
// stick to the last word.
std::string without_line_end(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

}  // namespace

int run_pg_session(const PgOptions& options, std::istream& input) {
  std::string bbs_directory =
      options.bbs_directory.empty() ? std::string() : platform::program_path_as_dos(options.bbs_directory);
  pg_session::PgSession session(pg_session::place_of(options.program), options.user, bbs_directory);
  // The last byte shown, so that a "***" line can start on a line of its own.
  char last_byte = '\n';
  auto show = [&last_byte](std::string_view text) {
    platform::console_write(text);
    // back() is undefined on an empty view, so each piece must hold at least one byte.
    last_byte = text.back();
  };
  std::string line;
  while (std::getline(input, line)) {
    if (options.echo_input) {
      platform::console_write(without_line_end(line) + "\n");
      last_byte = '\n';
    }
    pg_session::TurnResult result = session.turn(without_line_end(line), show);
    switch (result.end) {
      case pg_session::TurnEnd::call_again:
      // continue acts on the while loop, not the switch. The level is kept inside session, so
      // nothing is counted here.
      case pg_session::TurnEnd::same_level: continue;
      case pg_session::TurnEnd::run_command_and_call_again:
        say(last_byte, "*** exit code 4: the BBS would run that output as a command; staying\n");
        continue;
      case pg_session::TurnEnd::back_to_bbs: say(last_byte, "*** back to the BBS\n"); return 0;
      case pg_session::TurnEnd::run_command:
        say(last_byte, "*** exit code 3: the BBS would run that output as a command\n*** back to the BBS\n");
        return 0;
      case pg_session::TurnEnd::disconnect: say(last_byte, "*** disconnected\n"); return 0;
      case pg_session::TurnEnd::not_started: say(last_byte, "*** the program could not be run\n"); return 1;
      case pg_session::TurnEnd::abnormal: say(last_byte, "*** the program ended abnormally\n"); return 1;
      case pg_session::TurnEnd::other_code:
        say(last_byte, ("*** the program ended with exit code " + std::to_string(result.code) + "\n").c_str());
        return 1;
    }
  }
  // Reached when getline finds no further line; running out of input counts as success.
  say(last_byte, "*** end of input\n");
  return 0;
}

}  // namespace pgrun
