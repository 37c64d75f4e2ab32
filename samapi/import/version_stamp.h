// The version stamp of a release, the first line of samdb1.dat. It is compared with the
// first line of every auxiliary file, so each release needs its own: the default is
// "ULS YYYY-MM-DD" from the newest last_action_date of the weekly file, and
// "ULS YYYY-MM-DD+N" after N daily files. The line is written with CR LF and fits the
// 20-byte line buffer of the readers: at most 17 characters before the line end.
#pragma once

#include <cstdint>
#include <string>

namespace samapi::import {

constexpr std::size_t STAMP_TEXT_LIMIT = 17;

// True when text can be a stamp; otherwise false and a message.
bool check_stamp_text(const std::string& text, std::string& error);

// The default stamp text for a weekly date (YYYYMMDD) and a count of dailies.
std::string default_stamp_text(std::int32_t weekly_date, std::size_t dailies);

std::string stamp_line(const std::string& text);

}  // namespace samapi::import
