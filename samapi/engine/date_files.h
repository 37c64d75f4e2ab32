// The bytes of the three SAM date files, built in memory by the callbook writer:
// samdbx.dat (expiry) and samdbi.dat (grant) with a packed date per record, samdbb.dat
// with the birth days packed nine bits each.
//
//   OFFSET  SIZE  CONTENT
//        0   144  the version stamp line as a 20-byte line buffer reads it (at most 19
//                 bytes), then zero bytes
//      144    2n  samdbx/samdbi: record n's 16-bit packed date at 144 + 2n
//      144  9g    samdbb: group g = n / 8 holds records 8g..8g+7; record n is bits
//                 9k..9k+8 (k = n mod 8) of the group read as a 72-bit little-endian number
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace samapi {

constexpr std::size_t DATE_FILE_HEADER_SIZE = 144;
constexpr std::size_t BIRTH_DAY_GROUP_SIZE = 9;
constexpr std::size_t STAMP_LINE_LIMIT = 19;  // what a 20-byte line buffer holds

// Packed dates, one per record number.
std::vector<std::uint8_t> make_packed_date_file(std::string_view stamp_line,
                                                const std::vector<std::uint16_t>& packed_dates);

// Days of the year (0 to 511), one per record number.
std::vector<std::uint8_t> make_birth_day_file(std::string_view stamp_line,
                                              const std::vector<std::uint16_t>& days);

}  // namespace samapi
