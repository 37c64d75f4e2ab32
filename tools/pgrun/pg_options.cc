// Parsing pgrun's command line.
#include "tools/pgrun/pg_options.h"

#include <string_view>

#include "platform/console.h"

namespace pgrun {

namespace {

// Reads argv once from left to right into PgOptions, and its result tells the caller whether to go
// on. Options may stand before or after PROGRAM, and a repeated option overwrites the earlier
// value. What was stored before a refusal stays in options, so they are usable only after a result
// of 1.
constexpr const char* USAGE =
    "usage: pgrun [--call N0CALL-3] [--record N] [--flags N] [--bbs DIR] [--no-cr] PROGRAM\n"
    "  Runs PROGRAM once per line of standard input, as a packet BBS runs a PG program:\n"
    "  ./PROGRAM CALL LEVEL FLAGS RECORD words..., in PROGRAM's directory.\n"
    "  --bbs DIR   sets DOS_DRIVE_C to DIR for the program, so C:\\ paths point into it\n"
    "  --no-cr     do not end the last word with a carriage return from level 1 on\n";

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A string_view need not end in a null byte, so its length goes along with it. The fixed 0 lets
// the parser return this call directly.
int refuse(const char* reason, std::string_view detail) {
  platform::error_printf("pgrun: %s%.*s\n%s", reason, static_cast<int>(detail.size()), detail.data(), USAGE);
  return 0;
}

}  // namespace

int parse_pg_options(int argc, const char* const* argv, PgOptions& options) {
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      platform::console_write(USAGE);
      return -1;
    }
    if (argument == "--no-cr") {
      options.user.carriage_return = false;
      continue;
    }
    if (argument == "--call" || argument == "--record" || argument == "--flags" || argument == "--bbs") {
      if (i + 1 >= argc) return refuse("missing value after ", argument);
      // Stepping i here keeps the value from being taken as an argument of its own in the next
      // pass.
      std::string_view value = argv[++i];
      // The digits are checked but kept as text, so "007" stays "007"; an empty value is refused.
      if ((argument == "--record" || argument == "--flags") && !all_digits(value)) {
        return refuse("not a number: ", value);
      }
      if (argument == "--call") options.user.callsign = value;
      else if (argument == "--record") options.user.record = value;
      else if (argument == "--flags") options.user.flags = value;
      else options.bbs_directory = value;
      continue;
    }
    // A second plain word is refused too: "a b" stops at "b".
    if (argument.starts_with("--") || !options.program.empty()) return refuse("unexpected argument ", argument);
    options.program = argument;
  }
  if (options.program.empty()) return refuse("no PROGRAM given", "");
  return 1;
}

}  // namespace pgrun
