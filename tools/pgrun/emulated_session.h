// The emulated BBS session of pgrun: the program run once per line of input, its output
// shown, and a "***" line saying what the BBS would do where the session ends.
#pragma once

#include <istream>

#include "tools/pgrun/pg_options.h"

namespace pgrun {

// Reads lines from input until the program sends the user back to the BBS (0, and 3),
// disconnects (2), fails, or the input ends; prints a "***" line saying which.
// Returns pgrun's exit code: 0, or 1 when the program could not be run.
int run_pg_session(const PgOptions& options, std::istream& input);

}  // namespace pgrun
