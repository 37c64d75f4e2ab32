// The reading pass of the white-pages index builder.
#include "wpindex/read_white_pages.h"

#include "common/white_pages_format.h"
#include "platform/console.h"
#include "platform/run_end.h"

namespace wpindex {

namespace {

// The stations counted as North American: their callsigns begin with these capitals.
int passes_filter(std::uint8_t first_byte) {
  switch (first_byte) {
    case 'V':
    case 'A':
    case 'K':
    case 'N':
    case 'W': return 1;
    default: return 0;
  }
}

}  // namespace

int insert_sorted(IndexList& list, const char* callsign, std::int32_t record_number) {
  int duplicate = 0;
  if (list.add(callsign, record_number, &duplicate) == 0) {
    platform::console_write("\n\nOut of memory\n\n");
    platform::end_run(0);
  }
  if (duplicate == 1) platform::console_printf("Dupe %s\n", callsign);
  return 1;
}

int read_white_pages(platform::DosFile& data_file, IndexList& list, ReadCounts& counts) {
  platform::console_write("\n");
  std::int32_t record_number = 0;
  common::WhitePagesRecord record;
  while (data_file.read(record.bytes, common::WHITE_PAGES_RECORD_SIZE) == common::WHITE_PAGES_RECORD_SIZE) {
    if (passes_filter(record.bytes[common::WHITE_PAGES_CALLSIGN_OFFSET]) == 1) {
      if (common::white_pages_indexable_callsign_length(record) < 0) {
        // Its text does not fit an index entry; an entry cut short would name a record
        // whose callsign differs from the entry's, so it stays out of the index.
        platform::console_printf("Skipped record %ld: callsign too long\n", static_cast<long>(record_number));
      } else {
        insert_sorted(list, reinterpret_cast<const char*>(record.bytes + common::WHITE_PAGES_CALLSIGN_OFFSET),
                      record_number);
        ++counts.kept_records;
      }
    }
    ++record_number;
    ++counts.total_records;
    if (counts.total_records % 100 == 0)
      platform::console_printf("Records %8ld\r", static_cast<long>(counts.total_records));
  }
  platform::console_printf("Records %8ld\n", static_cast<long>(counts.total_records));
  return 0;
}

}  // namespace wpindex
