// The SAM date files: samdbx.dat (expiry) and samdbi.dat (grant) with a packed date per
// record, samdbb.dat with the birth days packed nine bits each. Written by the callbook
// writer, read by the lookup server.
//
//   OFFSET  SIZE  CONTENT
//        0   144  stamp header (common/version_stamp.h)
//      144    2n  samdbx/samdbi: record n's 16-bit packed date at 144 + 2n, little-endian:
//                 bits 0-8 the day of the year (1-366, 0 = none), bits 9-15 the
//                 two-digit year
//      144    9g  samdbb: group g = n / 8 holds records 8g..8g+7; record n is bits
//                 9k..9k+8 (k = n mod 8) of the group read as a 72-bit little-endian
//                 number, that is the 16-bit word at byte k shifted right by k
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/version_stamp.h"

namespace common {

constexpr std::size_t DATE_FILE_HEADER_SIZE = STAMP_HEADER_SIZE;
constexpr std::size_t BIRTH_DAY_GROUP_SIZE = 9;
constexpr std::size_t BIRTH_DAYS_PER_GROUP = 8;
constexpr unsigned DAY_OF_YEAR_MASK = 0x1FF;
static_assert(BIRTH_DAY_GROUP_SIZE * 8 == 9 * BIRTH_DAYS_PER_GROUP, "eight 9-bit days fill a group");

// Where record n's packed date stands; negative or short of the header for a negative n.
inline std::int64_t packed_date_offset(std::int64_t record_number) {
  return static_cast<std::int64_t>(DATE_FILE_HEADER_SIZE) + 2 * record_number;
}

// Where the group holding record n's birth day starts, for n of 0 or more.
inline std::int64_t birth_day_group_offset(std::int64_t record_number) {
  return static_cast<std::int64_t>(DATE_FILE_HEADER_SIZE) +
         static_cast<std::int64_t>(BIRTH_DAY_GROUP_SIZE) * (record_number / 8);
}

inline int packed_date_day(std::uint16_t entry) { return entry & DAY_OF_YEAR_MASK; }
inline int packed_date_year(std::uint16_t entry) { return entry >> 9; }
inline std::uint16_t encode_packed_date(int two_digit_year, int day_of_year) {
  return static_cast<std::uint16_t>(day_of_year | (two_digit_year << 9));
}

// The day of the year of slot (record n mod 8) of a 9-byte group.
int decode_birth_day(const std::uint8_t* group, int slot);

// Sets the nine bits of slot in a group that starts zeroed; day is cut to nine bits.
void encode_birth_day(std::uint8_t* group, int slot, unsigned day);

}  // namespace common
