// The turn counter and the exit codes of a PG session.
#include "tools/pg-session/pg_turns.h"

#include <utility>
#include <vector>

#include "tools/pg-session/pg_words.h"

namespace pg_session {

namespace {

// Takes the result of run_program_once, which mixes real exit codes with its own values. A program
// that itself exits with 127 is therefore also reported as not_started.
TurnEnd end_of(int code) {
  switch (code) {
    case 0: return TurnEnd::back_to_bbs;
    case 1: return TurnEnd::call_again;
    case 2: return TurnEnd::disconnect;
    case 3: return TurnEnd::run_command;
    case 4: return TurnEnd::run_command_and_call_again;
    case 5: return TurnEnd::same_level;
    case EXIT_NOT_STARTED: return TurnEnd::not_started;
    case -1: return TurnEnd::abnormal;
    default: return TurnEnd::other_code;
  }
}

}  // namespace

bool session_goes_on(TurnEnd end) {
  return end == TurnEnd::call_again || end == TurnEnd::same_level || end == TurnEnd::run_command_and_call_again;
}

PgSession::PgSession(ProgramPlace place, PgUser user, std::string bbs_directory)
    : place_(std::move(place)), user_(std::move(user)), bbs_directory_(std::move(bbs_directory)) {}

// The program sees the level from before this turn's exit code is applied. Codes 1, 5 and 4 in a
// row are run at levels 0, 1 and 1, leaving level 2 for the next line.
TurnResult PgSession::turn(const std::string& line, const OutputSink& output) {
  std::vector<std::string> arguments = {place_.name, user_.callsign, std::to_string(level_), user_.flags, user_.record};
  // The first turn, at level 0, never asks for the carriage return, whatever the user's setting.
  for (std::string& word : split_bbs_words(line, user_.carriage_return && level_ > 0)) {
    arguments.push_back(std::move(word));
  }
  int code = run_program_once(place_, arguments, bbs_directory_, output);
  TurnEnd end = end_of(code);
  // Every other ending keeps the level; the caller uses session_goes_on to decide whether to take
  // another turn.
  if (end == TurnEnd::call_again || end == TurnEnd::run_command_and_call_again) ++level_;
  return {end, code};
}

}  // namespace pg_session
