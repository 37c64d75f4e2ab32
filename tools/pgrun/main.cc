// pgrun, the BBS session emulator of the suite: it plays the BBS's side of a PG
// session so that a PG program such as brevix can be tried and tested without a BBS.
#include <unistd.h>

#include <iostream>

#include "platform/run_end.h"
#include "tools/pgrun/emulated_session.h"
#include "tools/pgrun/pg_options.h"

namespace {

int run(int argc, char** argv) {
  pgrun::PgOptions options;
  const int parsed = pgrun::parse_pg_options(argc, argv, options);
  if (parsed <= 0) return parsed == 0 ? 2 : 0;
  options.echo_input = isatty(STDIN_FILENO) == 0;
  return pgrun::run_pg_session(options, std::cin);
}

}  // namespace

int main(int argc, char** argv) { platform::run_main(argc, argv, run, "pgrun", 1); }
