// Codecs of the white-pages record and index entry.
#include "common/white_pages_format.h"

#include <cstring>

#include "common/le_bytes.h"

namespace common {

WhitePagesTexts decode_white_pages_texts(const WhitePagesRecord& record) {
  WhitePagesTexts texts;
  load_text(texts.callsign, record.bytes + WHITE_PAGES_CALLSIGN_OFFSET, sizeof texts.callsign);
  load_text(texts.home_bbs, record.bytes + WHITE_PAGES_HOME_BBS_OFFSET,
            WHITE_PAGES_RECORD_SIZE - WHITE_PAGES_HOME_BBS_OFFSET + 1);
  return texts;
}

int white_pages_indexable_callsign_length(const WhitePagesRecord& record) {
  for (std::size_t i = 0; i < WHITE_PAGES_INDEX_CALLSIGN_WIDTH; ++i) {
    if (record.bytes[i] == 0) return static_cast<int>(i);
  }
  return -1;
}

WhitePagesIndexEntry decode_white_pages_index_entry(const std::uint8_t* bytes) {
  WhitePagesIndexEntry entry;
  // The field holds six characters and a terminator; a field without one is cut.
  load_text(entry.callsign, bytes, WHITE_PAGES_INDEX_CALLSIGN_WIDTH);
  entry.record_number = load_i32(bytes + WHITE_PAGES_INDEX_CALLSIGN_WIDTH);
  return entry;
}

void encode_white_pages_index_entry(const WhitePagesIndexEntry& entry, std::uint8_t* bytes) {
  store_text(bytes, entry.callsign, WHITE_PAGES_INDEX_CALLSIGN_WIDTH);
  store_i32(bytes + WHITE_PAGES_INDEX_CALLSIGN_WIDTH, entry.record_number);
}

int compare_callsign_text(const char* a, const char* b) {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  while (*x != 0 && *x == *y) {
    ++x;
    ++y;
  }
  return static_cast<int>(*x) - static_cast<int>(*y);
}

}  // namespace common
