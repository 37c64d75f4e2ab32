// The white-pages files of the BBS as this suite reads and writes them.
//
// WhitePagesRecord, one record of TROQ_WP.DAT, 194 bytes; record n at n x 194:
//   OFFSET  CONTENT
//        0  callsign text, NUL-terminated (an indexed record has at most 6 characters)
//       32  home BBS text, NUL-terminated within the record
//   other bytes are opaque to the suite.
//
// WhitePagesIndexEntry, one entry of TROQ_WP.NDX, 11 bytes; entry i at i x 11:
//   OFFSET  WIDTH  CONTENT
//        0      7  callsign text and its terminator; bytes after it are zero
//        7      4  record number in TROQ_WP.DAT, signed 32-bit little-endian
// Entries ascend in unsigned byte order of the callsign texts (a prefix first); equal
// callsigns stand together, the later record first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace common {

constexpr std::size_t WHITE_PAGES_RECORD_SIZE = 194;
constexpr std::size_t WHITE_PAGES_CALLSIGN_OFFSET = 0;
constexpr std::size_t WHITE_PAGES_HOME_BBS_OFFSET = 32;
constexpr std::size_t WHITE_PAGES_INDEX_ENTRY_SIZE = 11;
constexpr std::size_t WHITE_PAGES_INDEX_CALLSIGN_WIDTH = 7;

struct WhitePagesRecord {
  std::uint8_t bytes[WHITE_PAGES_RECORD_SIZE] = {};
};

// The callsign text of a record, terminated within 32 bytes (the field before the
// home BBS), and the home BBS text, terminated within the record.
struct WhitePagesTexts {
  char callsign[WHITE_PAGES_HOME_BBS_OFFSET + 1];
  char home_bbs[WHITE_PAGES_RECORD_SIZE - WHITE_PAGES_HOME_BBS_OFFSET + 1];
};
WhitePagesTexts decode_white_pages_texts(const WhitePagesRecord& record);

// Length of the callsign text when its terminator falls within the first 7 bytes,
// else -1: such a record cannot enter the index.
int white_pages_indexable_callsign_length(const WhitePagesRecord& record);

struct WhitePagesIndexEntry {
  char callsign[WHITE_PAGES_INDEX_CALLSIGN_WIDTH] = {};  // terminated text
  std::int32_t record_number = 0;
};

WhitePagesIndexEntry decode_white_pages_index_entry(const std::uint8_t* bytes);
void encode_white_pages_index_entry(const WhitePagesIndexEntry& entry, std::uint8_t* bytes);

// Byte-wise comparison of unsigned bytes up to the terminator: negative, 0 or positive.
int compare_callsign_text(const char* a, const char* b);

}  // namespace common
