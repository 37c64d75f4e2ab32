// Strict parsing: two-digit month and day, four-digit year, a day the month has.
#include "samapi/import/uls_date.h"

#include "common/release_manifest_format.h"

namespace samapi::import {

namespace {

// Turns MM/DD/YYYY text into a CivilDate and packs one into a number whose order is date order.
// The lack of a date has one form at each step: parsing gives a default CivilDate with year 0,
// date_key turns year 0 into key 0, and date_from_key turns 0 back into the default.
int two_digits(std::string_view text, std::size_t at) {
  char a = text[at], b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

int days_in_month(int year, int month) {
  static const int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : DAYS[month - 1];
}

}  // namespace

CivilDate parse_uls_date(std::string_view text) {
  // The length is tested first, so the fixed offsets below stay inside the text.
  if (text.size() != 10 || text[2] != '/' || text[5] != '/') return {};
  int month = two_digits(text, 0), day = two_digits(text, 3), century = two_digits(text, 6),
      years = two_digits(text, 8);
  if (month < 1 || month > 12 || day < 1 || century < 0 || years < 0) return {};
  int year = century * 100 + years;
  // 02/29/2023 fails here, 02/29/2024 passes.
  if (year == 0 || day > days_in_month(year, month)) return {};
  return CivilDate{year, month, day};
}

std::int32_t date_key(const CivilDate& date) {
  return date.year == 0 ? 0 : date.year * 10000 + date.month * 100 + date.day;
}

CivilDate date_from_key(std::int32_t key) {
  if (key <= 0) return {};
  return CivilDate{key / 10000, key / 100 % 100, key % 100};
}

std::string iso_date(std::int32_t key) { return common::iso_date(key); }

}  // namespace samapi::import
