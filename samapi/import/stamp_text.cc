// Stamps are printable ASCII so that the stamp line compares byte for byte everywhere.
#include "samapi/import/stamp_text.h"

#include "common/version_stamp.h"
#include "samapi/import/uls_date.h"

namespace samapi::import {

bool check_stamp_text(const std::string& text, std::string& error) {
  if (text.empty() || text.size() > common::STAMP_TEXT_LIMIT) {
    error = "the release stamp \"" + text + "\" must be 1 to 17 characters (19 bytes with its CR LF)";
    return false;
  }
  for (char c : text) {
    if (c < 0x20 || c > 0x7E) {
      error = "the release stamp must be printable ASCII on one line";
      return false;
    }
  }
  return true;
}

std::string default_stamp_text(std::int32_t weekly_date, std::size_t dailies) {
  std::string text = "ULS " + iso_date(weekly_date);
  if (dailies > 0) text += "+" + std::to_string(dailies);
  return text;
}

}  // namespace samapi::import
