// Calendar dates of the synthetic licences: whole days counted from 1970-01-01 and
// written as the licence files write them, MM/DD/YYYY.
#pragma once

#include <cstdint>
#include <string>

#include "common/civil_date.h"

namespace samapi::generate {

using common::civil_date;
using common::CivilDate;
using common::day_number;

// The same month and day some years later; 29 February becomes 28 February in a year
// that has none.
std::int32_t add_years(std::int32_t day_number, int years);

// Appends "MM/DD/YYYY".
void append_date(std::string& out, std::int32_t day_number);

}  // namespace samapi::generate
