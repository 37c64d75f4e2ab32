// A PG session: the program run once per user line, its output shown, its exit code
// followed as the BBS follows it.
#pragma once

#include <istream>

#include "tools/pgrun/pg_options.h"

namespace pgrun {

// Reads lines from input until the program sends the user back to the BBS (0, and 3),
// disconnects (2), fails, or the input ends; prints a "***" line saying which.
// Returns pgrun's exit code: 0, or 1 when the program could not be run.
int run_pg_session(const PgOptions& options, std::istream& input);

}  // namespace pgrun
