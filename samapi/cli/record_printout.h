// The samapi tool's printout of a decoded reply: the status, then the station's fields
// one per line, each with its label, and where the station is.
#pragma once

#include <cstdint>

#include "common/callbook_record.h"
#include "samapi/places/place_tables.h"

namespace samapi {

void print_status(std::uint8_t status);
void print_record(const common::CallbookRecord& record);
// Where the station is: grid, position, county, DXCC entity and zones, those known.
void print_place(const places::StationPlace& place);

}  // namespace samapi
