// The licence and birth dates that the server reads itself from the SAM date files, and
// the calendar arithmetic that turns a two-digit year and a day of the year into a date.
//
// samdbx.dat, samdbi.dat, samdbb.dat:
//   OFFSET  SIZE  CONTENT
//        0   144  header: the version stamp line, then bytes not read
//      144     -  samdbx/samdbi: entry of record n at 144 + 2n, 16-bit packed date
//                 (bits 0-8 day of the year, 0 = none; bits 9-15 two-digit year)
//                 samdbb: 9-bit days, eight per 9-byte group; record n in the group at
//                 144 + 9 * (n / 8), slot k = n % 8: the 16-bit word at byte k of the
//                 group, shifted right by k, masked with 0x1FF
#pragma once

#include <cstddef>
#include <cstdint>

namespace server {

constexpr std::int64_t DATE_FILE_HEADER_SIZE = 144;
constexpr std::size_t BIRTH_DAY_GROUP_SIZE = 9;
static_assert(BIRTH_DAY_GROUP_SIZE * 8 == 72, "eight 9-bit days fill a group");

// Reads the packed date of record_number from file_name ("\\samdbx.dat") in the SAM
// directory: 1 when read. A file of another release is reported and gives 0.
int read_date_entry(const char* file_name, std::int32_t record_number, std::uint16_t& entry);

// The day of the year of samdbb.dat for record_number, or 0.
int read_birth_day(std::int32_t record_number);

// 1 and month (1-12) and day of the month, or 0 when day_of_year is 0 or beyond the
// length of its year.
int day_of_year_to_date(int two_digit_year, int day_of_year, int& month, int& day);

int is_leap_year(int year);

// The first year from this one on that ends in yy, and the last year up to this one.
int widen_year_forward(int two_digit_year);
int widen_year_back(int two_digit_year);

}  // namespace server
