// Building blocks of the TAVOLD tests: white-pages records, the expected console
// texts of a run, and the run itself in a scratch directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace wpindex_test {

// One 194-byte record whose callsign field starts with the bytes given (a terminator
// follows when there is room in the first 32 bytes) and whose home BBS is "@HOME".
std::string white_pages_record(const std::string& callsign_bytes);

// One 11-byte index entry: the callsign, zero bytes to offset 7, the record number.
std::string index_entry(const std::string& callsign, std::int32_t record_number);

std::string banner();
std::string reading_line(const std::string& directory);
std::string writing_line(const std::string& directory);
std::string totals(long total, long kept);

// Runs the built tavold with the arguments given.
test_support::ProgramResult run_tavold(const std::vector<std::string>& arguments);

}  // namespace wpindex_test
