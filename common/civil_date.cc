// Day numbers and civil dates in the proleptic Gregorian calendar (the era-based
// conversion that needs no tables).
#include "common/civil_date.h"

namespace common {

std::int32_t day_number(const CivilDate& date) {
  int year = date.year - (date.month <= 2 ? 1 : 0);
  int era = (year >= 0 ? year : year - 399) / 400;
  int year_of_era = year - era * 400;
  int month_from_march = date.month + (date.month > 2 ? -3 : 9);
  int day_of_year = (153 * month_from_march + 2) / 5 + date.day - 1;
  int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

CivilDate civil_date(std::int32_t number) {
  int days = number + 719468;
  int era = (days >= 0 ? days : days - 146096) / 146097;
  int day_of_era = days - era * 146097;
  int year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  int day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  int month_from_march = (5 * day_of_year + 2) / 153;
  int day = day_of_year - (153 * month_from_march + 2) / 5 + 1;
  int month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
  int year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

namespace {
constexpr std::int64_t SECONDS_PER_DAY = 86400;
}

std::int32_t day_of_unix_seconds(std::int64_t unix_seconds) {
  std::int64_t days = unix_seconds / SECONDS_PER_DAY;
  if (unix_seconds % SECONDS_PER_DAY < 0) --days;
  return static_cast<std::int32_t>(days);
}

int second_of_day(std::int64_t unix_seconds) {
  std::int64_t second = unix_seconds % SECONDS_PER_DAY;
  return static_cast<int>(second < 0 ? second + SECONDS_PER_DAY : second);
}

}  // namespace common
