// A PG session as the Linux BBS holds it: the program run once per user line with the
// BBS's command line (callsign, level, flags, record, words), the level kept from its
// exit codes.
#pragma once

#include <string>

#include "tools/pg-session/pg_program.h"

namespace pg_session {

// Who the user is, as the BBS passes it on every call.
struct PgUser {
  std::string callsign = "N0CALL";
  std::string flags = "0";
  std::string record = "0";
  bool carriage_return = true;  // the Linux BBS's "\r" on the last word from level 1
};

// What the BBS does after a turn, by the program's exit code.
enum class TurnEnd {
  call_again,                  // 1: next line at the next level
  same_level,                  // 5: next line at the same level
  run_command_and_call_again,  // 4: output run as a BBS command, then the next level
  back_to_bbs,                 // 0
  run_command,                 // 3: output run as a BBS command, then back to the BBS
  disconnect,                  // 2
  not_started,                 // the program could not be run
  abnormal,                    // no process, or ended by a signal
  other_code,                  // any other exit code
};

struct TurnResult {
  TurnEnd end;
  int code;  // the exit code, or -1
};

// True when the session goes on after a turn that ended so.
bool session_goes_on(TurnEnd end);

class PgSession {
 public:
  PgSession(ProgramPlace place, PgUser user, std::string bbs_directory);

  // Runs the program for one line (without its line end), its output going to output,
  // and moves the level as the exit code says.
  TurnResult turn(const std::string& line, const OutputSink& output);

  int level() const { return level_; }

 private:
  ProgramPlace place_;
  PgUser user_;
  std::string bbs_directory_;
  int level_ = 0;
};

}  // namespace pg_session
