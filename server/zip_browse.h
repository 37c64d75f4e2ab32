// The zip-code browse: the stations of one zip code from TROQZIP.DAT, a page per turn,
// each fetched again from the callbook by its record number.
//
// The page offset travels between turns in the 16-bit zip_offset of the dialogue state.
// It is read as an unsigned count, so a group pages correctly to 65,535 entries; a
// group longer than that (no real zip code comes near) ends its listing cleanly at the
// page that would pass 65,535 instead of wrapping back to an earlier page.
#pragma once

#include <cstdint>

#include "server/release_stamp.h"

namespace server {

constexpr std::uint32_t ZIP_PAGE_OFFSET_LIMIT = 65535;

// Prints one page of the group of zip_code from page_offset on; returns the offset of
// the next page when this page was filled and entries remain, else 0 (also for an empty
// group, a missing index or one of another release than release_stamp's).
std::int16_t list_zip_page(ReleaseStamp& release_stamp, std::int32_t zip_code, std::int16_t page_offset);

// "%6s %s %s %s\n" with callsign, first name, middle initial and last name.
void print_zip_station(std::int32_t record_number);

}  // namespace server
