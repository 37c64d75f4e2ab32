// The system date and time, behind the platform seam so that tests can fix the clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct LocalTime {
  int year;   // four digits
  int month;  // 1 to 12
  int day;    // 1 to 31
  int hour;
  int minute;
  int second;
  int weekday;  // 0 = Sunday
};

LocalTime local_time_now();

// Seconds since 1970-01-01 UTC, 64 bits wide on every architecture.
std::int64_t unix_time_now();

// "Tue Dec 22 02:38:55 2026\n": three-letter weekday and month, day of the month as
// two digits, the time, the year, and a line feed, as the C run-time library prints it.
std::string format_date_and_time(const LocalTime& time);

// For unit tests only: fixes the clock at a Unix time, or releases it with nullopt.
void set_fixed_clock_for_tests(std::optional<std::int64_t> unix_seconds);

}  // namespace platform
