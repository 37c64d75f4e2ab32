// Synthetic stations for the benchmarks: a fixed mix, the same on every run, so that
// figures from different runs and different benchmarks speak of the same callbook.
#pragma once

#include <cstdint>

#include "samapi/engine/callbook_writer.h"

namespace bench_support {

// A 64-bit mixing function (splitmix64's finaliser): the mix's source of variety.
std::uint64_t mix(std::uint64_t x);

// Station i of the mix: distinct callsigns of at most six characters for i below
// 14,236,560, spread over the callsign space so a writer sees them unsorted; a few
// thousand last names (SMITH among them) shared by hundreds of stations each, some
// with a suffix; zip codes 01000 to 40999.
samapi::StationEntry synthetic_station(std::uint64_t i);

}  // namespace bench_support
