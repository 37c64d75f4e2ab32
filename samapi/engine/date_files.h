// The bytes of the three SAM date files, built in memory by the callbook writer:
// samdbx.dat (expiry) and samdbi.dat (grant) with a packed date per record, samdbb.dat
// with the birth days packed nine bits each.
// Their layout is in common/date_file_format.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace samapi {

// Packed dates, one per record number.
std::vector<std::uint8_t> make_packed_date_file(std::string_view stamp_line,
                                                const std::vector<std::uint16_t>& packed_dates);

// Days of the year (0 to 511), one per record number.
std::vector<std::uint8_t> make_birth_day_file(std::string_view stamp_line,
                                              const std::vector<std::uint16_t>& days);

}  // namespace samapi
