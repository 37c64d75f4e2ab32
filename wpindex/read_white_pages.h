// Reading of TROQ_WP.DAT by the white-pages index builder: every whole record read,
// the North American ones kept, with the progress and duplicate report on the console.
#pragma once

#include <cstdint>

#include "platform/dos_file.h"
#include "wpindex/index_list.h"

namespace wpindex {

struct ReadCounts {
  std::int32_t total_records = 0;
  std::int32_t kept_records = 0;
};

// Reads all records from the open data file into the list. Ends the run with exit
// code 0 and the out-of-memory report when a node cannot be kept. Returns 0.
int read_white_pages(platform::DosFile& data_file, IndexList& list, ReadCounts& counts);

// Keeps one record's callsign, reporting a duplicate at the moment it is met; ends the
// run when memory is exhausted. Returns 1.
int insert_sorted(IndexList& list, const char* callsign, std::int32_t record_number);

}  // namespace wpindex
