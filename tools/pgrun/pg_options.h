// The command line of pgrun: who the user is, where the BBS tree lies and which PG
// program to run.
#pragma once

#include <string>

#include "tools/pg-session/pg_turns.h"

namespace pgrun {

struct PgOptions {
  pg_session::PgUser user;    // --call, --flags, --record, --no-cr
  std::string bbs_directory;  // empty: DOS_DRIVE_C is left as it is
  // Show each line read, as a terminal would have echoed it: on for piped input, so
  // that the output reads as a transcript of the session.
  bool echo_input = false;
  std::string program;
};

// Fills options from argv; returns 0 (after printing the reason and the usage to the
// error stream) when the command line is not usable, -1 after printing the usage on
// standard output when it asks for help.
int parse_pg_options(int argc, const char* const* argv, PgOptions& options);

}  // namespace pgrun
