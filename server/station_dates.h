// The licence and birth dates that the server reads itself from the SAM date files, and
// the calendar arithmetic that turns a two-digit year and a day of the year into a date.
// The files' layout is in common/date_file_format.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "server/release_stamp.h"

namespace server {

// Reads the packed date of record_number from file_name ("\\samdbx.dat") in the SAM
// directory: 1 when read. A file of another release than release_stamp's is reported
// and gives 0.
int read_date_entry(ReleaseStamp& release_stamp, const char* file_name, std::int32_t record_number,
                    std::uint16_t& entry);

// The day of the year of samdbb.dat for record_number, or 0.
int read_birth_day(ReleaseStamp& release_stamp, std::int32_t record_number);

// 1 and month (1-12) and day of the month, or 0 when day_of_year is 0 or beyond the
// length of its year.
int day_of_year_to_date(int two_digit_year, int day_of_year, int& month, int& day);

int is_leap_year(int year);

// The first year from this one on that ends in yy, and the last year up to this one.
int widen_year_forward(int two_digit_year);
int widen_year_back(int two_digit_year);

}  // namespace server
