// Records, console texts and the program run shared by the TAVOLD tests.
#include "tests/wpindex/white_pages_fixture.h"

#include <cstdio>

namespace wpindex_test {

// Builds the records, index entries and console texts that the tests compare with, and starts the
// program. Tests join the texts in the order banner, reading line, their own report, writing line,
// totals.
std::string white_pages_record(const std::string& callsign_bytes) {
  std::string record(194, '\0');
  record.replace(0, callsign_bytes.size(), callsign_bytes);
  // Written last, so a 32-byte callsign runs straight into it without a terminator.
  record.replace(32, 5, "@HOME");
  return record;
}

std::string index_entry(const std::string& callsign, std::int32_t record_number) {
  std::string entry = callsign;
  entry.resize(7, '\0');
  // Lowest byte first: record 300 becomes 2C 01 00 00.
  for (int i = 0; i < 4; ++i)
    entry.push_back(static_cast<char>((static_cast<std::uint32_t>(record_number) >> (8 * i)) & 0xFF));
  return entry;
}

std::string banner() { return "\n\nTROQ BREVIX WP Index program version 0.02\n"; }

std::string reading_line(const std::string& directory) { return "\n\nReading  " + directory + "\\TROQ_WP.DAT\n"; }

std::string writing_line(const std::string& directory) { return "Writing  " + directory + "\\TROQ_WP.NDX\n\n"; }

std::string totals(long total, long kept) {
  char text[128];
  std::snprintf(text, sizeof text, "Total Records          = %8ld\nNorth American Records = %8ld\n", total, kept);
  return text;
}

test_support::ProgramResult run_tavold(const std::vector<std::string>& arguments) {
  test_support::ProgramRun run;
  run.argv.push_back(test_support::built_program("tavold"));
  run.argv.insert(run.argv.end(), arguments.begin(), arguments.end());
  return test_support::run_program(run);
}

}  // namespace wpindex_test
