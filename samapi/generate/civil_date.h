// Calendar dates of the synthetic licences: whole days counted from 1970-01-01 and
// written as the licence files write them, MM/DD/YYYY.
#pragma once

#include <cstdint>
#include <string>

namespace samapi::generate {

struct CivilDate {
  int year;
  int month;  // 1 to 12
  int day;    // 1 to 31
};

std::int32_t day_number(const CivilDate& date);
CivilDate civil_date(std::int32_t day_number);

// The same month and day some years later; 29 February becomes 28 February in a year
// that has none.
std::int32_t add_years(std::int32_t day_number, int years);

// Appends "MM/DD/YYYY".
void append_date(std::string& out, std::int32_t day_number);

}  // namespace samapi::generate
