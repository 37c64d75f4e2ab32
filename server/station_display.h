// What the server shows of one station: the full display (address label, zip
// information, licence and birth dates, home BBS) and the one-line form of the lists.
#pragma once

#include <cstdint>

#include "common/callbook_record.h"
#include "server/release_stamp.h"

namespace server {

// The dates are read from the date files of release_stamp's release.
void show_record(ReleaseStamp& release_stamp, const common::CallbookRecord& record);

// "%s %s %s %s\n": callsign, first name, middle initial, last name.
void show_list_line(const common::CallbookRecord& record);

// 1 and the callbook's text for the zip code in output (32 bytes), else 0 and an empty
// text; an error status of the callbook only leaves the text out.
int lookup_zip_information(std::int32_t zip_code, char* output);

}  // namespace server
