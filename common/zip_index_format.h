// TROQZIP.DAT, the zip-code index: zip code 00000..99999 to SAM record numbers, stamped
// with the version of the SAM release it was built from. All integers 32-bit
// little-endian.
//
//   OFFSET     LENGTH       REGION
//        0        144       stamp header (common/version_stamp.h): the stamp line of the
//                           release, then zero bytes
//      144   4 x 100000     start table: entry z = index in the record list of the first
//                           record of zip code z; never decreasing
//   400144        4 x N     record list: SAM record numbers, grouped by ascending zip
//                           code, ascending within a group
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/version_stamp.h"

namespace common {

constexpr std::int64_t ZIP_INDEX_HEADER_SIZE = STAMP_HEADER_SIZE;
constexpr std::int32_t ZIP_CODE_COUNT = 100000;
constexpr std::int64_t ZIP_RECORD_LIST_OFFSET = ZIP_INDEX_HEADER_SIZE + 4 * ZIP_CODE_COUNT;
static_assert(ZIP_RECORD_LIST_OFFSET == 400144);

inline std::int64_t zip_start_entry_offset(std::int32_t zip_code) {
  return ZIP_INDEX_HEADER_SIZE + 4 * static_cast<std::int64_t>(zip_code);
}
inline std::int64_t zip_record_entry_offset(std::int64_t list_index) { return ZIP_RECORD_LIST_OFFSET + 4 * list_index; }

// Fills the 144-byte header: the stamp's bytes (at most 19), then zeros; a reader gets
// the stamp back through common::read_stamp_line_from.
void encode_zip_index_header(std::string_view version_stamp, std::uint8_t* header);

}  // namespace common
