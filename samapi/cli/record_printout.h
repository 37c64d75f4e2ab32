// The samapi tool's printout of a decoded reply: the status, then the station's fields
// one per line, each with its label.
#pragma once

#include <cstdint>

#include "common/callbook_record.h"

namespace samapi {

void print_status(std::uint8_t status);
void print_record(const common::CallbookRecord& record);

}  // namespace samapi
