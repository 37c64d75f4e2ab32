// The licence files' dates: terms counted in years and the MM/DD/YYYY text.
#include "samapi/generate/civil_date.h"

namespace samapi::generate {

// Splits a day count into year, month and day through civil_date, then either moves the year and
// converts back or writes the parts as text.
std::int32_t add_years(std::int32_t number, int years) {
  CivilDate date = civil_date(number);
  date.year += years;
  bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
  // Must come before day_number, which would otherwise get a date that doesn't exist: 29 February
  // 2024 plus 10 years gives 28 February 2034.
  if (date.month == 2 && date.day == 29 && !leap) date.day = 28;
  return day_number(date);
}

void append_date(std::string& out, std::int32_t number) {
  CivilDate date = civil_date(number);
  // Exactly ten characters with no terminator, hence the explicit length in the append. The year
  // has room for four digits, so it must lie between 0 and 9999.
  char text[10] = {static_cast<char>('0' + date.month / 10),
                   static_cast<char>('0' + date.month % 10),
                   '/',
                   static_cast<char>('0' + date.day / 10),
                   static_cast<char>('0' + date.day % 10),
                   '/',
                   static_cast<char>('0' + date.year / 1000 % 10),
                   static_cast<char>('0' + date.year / 100 % 10),
                   static_cast<char>('0' + date.year / 10 % 10),
                   static_cast<char>('0' + date.year % 10)};
  out.append(text, sizeof text);
}

}  // namespace samapi::generate
