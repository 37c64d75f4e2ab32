// Dates of the licence files, MM/DD/YYYY, and a sortable key for them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "samapi/engine/callbook_writer.h"

namespace samapi::import {

// A calendar date, or year 0 when the text is empty or not MM/DD/YYYY of a real day.
CivilDate parse_uls_date(std::string_view text);

// YYYYMMDD as a number; 0 for none.
std::int32_t date_key(const CivilDate& date);
CivilDate date_from_key(std::int32_t key);

// "YYYY-MM-DD"
std::string iso_date(std::int32_t key);

}  // namespace samapi::import
