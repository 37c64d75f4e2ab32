// The home BBS of a station: a binary search of the white-pages index TROQ_WP.NDX for
// its callsign, then one read of the record it names in TROQ_WP.DAT.
#pragma once

#include <cstdint>

#include "common/white_pages_format.h"

namespace server {

constexpr std::size_t CALLSIGN_KEY_SIZE = 8;

// Prints label line 17 and the home BBS (1), or block 25 (0).
int print_home_bbs(const char* callsign);

// Reduces text in place to its key: leading blanks skipped, then the letters and digits
// that follow, case kept.
void cut_callsign_key(char* text);

// The record number of an index entry whose callsign equals key, or -1.
std::int32_t find_white_pages_record(const char* directory, const char* key);

// 1 and record number n of TROQ_WP.DAT in record, or 0.
int read_white_pages_record(common::WhitePagesRecord& record, const char* directory, std::int32_t n);

}  // namespace server
