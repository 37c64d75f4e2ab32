// pgrun, the BBS session emulator of the suite: it plays the BBS's side of a PG
// session so that a PG program such as brevix can be tried and tested without a BBS.
#include <unistd.h>

#include <iostream>

#include "platform/run_end.h"
#include "tools/pgrun/emulated_session.h"
#include "tools/pgrun/pg_options.h"

int main(int argc, char** argv) {
  try {
    pgrun::PgOptions options;
    const int parsed = pgrun::parse_pg_options(argc, argv, options);
    if (parsed <= 0) platform::end_run(parsed == 0 ? 2 : 0);
    options.echo_input = isatty(STDIN_FILENO) == 0;
    platform::end_run(pgrun::run_pg_session(options, std::cin));
  } catch (...) {
    platform::end_run_after_exception("pgrun", 1);
  }
}
