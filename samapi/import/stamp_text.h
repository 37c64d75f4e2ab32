// The text of a release's version stamp (its line is in common/version_stamp.h). It is
// compared with the first line of every auxiliary file, so each release needs its own:
// the default is "ULS YYYY-MM-DD" from the newest last_action_date of the weekly file,
// and "ULS YYYY-MM-DD+N" after N daily files.
#pragma once

#include <cstdint>
#include <string>

namespace samapi::import {

// True when text can be a stamp; otherwise false and a message.
bool check_stamp_text(const std::string& text, std::string& error);

// The default stamp text for a weekly date (YYYYMMDD) and a count of dailies.
std::string default_stamp_text(std::int32_t weekly_date, std::size_t dailies);

}  // namespace samapi::import
