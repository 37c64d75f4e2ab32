// Calendar dates as whole days counted from 1970-01-01, in 64-bit-safe integer
// arithmetic, so that no date goes through the C library's time_t, which is 32 bits wide
// on some of the machines the suite runs on.
#pragma once

#include <cstdint>

namespace common {

struct CivilDate {
  int year;
  int month;  // 1 to 12
  int day;    // 1 to 31
};

std::int32_t day_number(const CivilDate& date);
CivilDate civil_date(std::int32_t day_number);

// The day number and the time of day of a count of Unix seconds, negative ones included.
std::int32_t day_of_unix_seconds(std::int64_t unix_seconds);
int second_of_day(std::int64_t unix_seconds);

}  // namespace common
