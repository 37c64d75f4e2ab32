// The system clock in local time, with a fixed clock for tests.
#include "platform/clock.h"

#include <cstdio>
#include <ctime>

namespace platform {

namespace {

std::optional<std::int64_t> fixed_clock_seconds;

const char* const WEEKDAY_NAMES[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const MONTH_NAMES[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::int64_t unix_time_now() {
  return fixed_clock_seconds ? *fixed_clock_seconds : static_cast<std::int64_t>(std::time(nullptr));
}

LocalTime local_time_now() {
  std::time_t now = static_cast<std::time_t>(unix_time_now());
  std::tm parts{};
  if (localtime_r(&now, &parts) == nullptr) {
    // Only a clock beyond what the C library can convert gets here; the epoch stands in.
    return LocalTime{1970, 1, 1, 0, 0, 0, 4};
  }
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                   parts.tm_min,         parts.tm_sec,     parts.tm_wday};
}

std::string format_date_and_time(const LocalTime& time) {
  // Out-of-range fields come only from a caller's own LocalTime; they print as "???"
  // rather than reading past the name tables.
  const char* weekday = time.weekday >= 0 && time.weekday < 7 ? WEEKDAY_NAMES[time.weekday] : "???";
  const char* month = time.month >= 1 && time.month <= 12 ? MONTH_NAMES[time.month - 1] : "???";
  char text[96];
  std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %4d\n", weekday, month, time.day, time.hour, time.minute,
                time.second, time.year);
  return text;
}

void set_fixed_clock_for_tests(std::optional<std::int64_t> unix_seconds) { fixed_clock_seconds = unix_seconds; }

}  // namespace platform
