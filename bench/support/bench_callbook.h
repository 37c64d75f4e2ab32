// The callbook the turn benchmarks ask: the fixed synthetic mix with one known station
// planted among it, and the helpers that time turns against it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "samapi/engine/callbook_writer.h"

namespace bench_support {

// The station every timed turn asks for.
constexpr const char* PROBE_CALLSIGN = "K1ABC";
constexpr const char* PROBE_LAST_NAME = "SMITH";
constexpr const char* PROBE_ZIP = "06111";

samapi::StationEntry probe_station();

// Writes stations of the synthetic mix and the probe into directory as a release
// stamped "BENCH 2026-12-20"; false with a message on the error stream.
bool write_bench_callbook(const std::string& directory, std::uint64_t stations);

// The dialogue state file of a user standing in the given state, with no zip page,
// no name position and no names.
std::string state_record(std::int16_t state);

double median(std::vector<double> values);
double mean(const std::vector<double>& values);

}  // namespace bench_support
