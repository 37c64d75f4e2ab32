// Where the synthetic US stations live: states with their call areas and zip prefix
// ranges, zip codes drawn so that several stations share one, and a town per zip that
// stays the same across stations so the usual town of a zip is well defined.
#pragma once

#include <cstdint>
#include <string_view>

#include "samapi/generate/random_stream.h"

namespace samapi::generate {

struct UsState {
  std::string_view code;
  int district;                // call-area digit
  std::uint32_t weight;        // about the population in 100,000s
  std::uint32_t first_prefix;  // first three digits of its zip codes
  std::uint32_t last_prefix;
};

const UsState& pick_state(RandomStream& random);
const UsState& pick_state_in_district(RandomStream& random, int district);

// A zip code of the state (a value below 100000, written with five digits). The state
// uses a number of zips that grows with the size of the callbook (records), so that a
// zip holds several stations in a small callbook as in a large one.
std::uint32_t pick_zip(RandomStream& random, const UsState& state, std::uint64_t records);

// The town of a zip: mostly its one usual town, now and then a neighbouring name, as
// the licence files show for stations on the edge of a zip area.
std::string_view town_of_zip(std::uint64_t seed, std::uint32_t zip, RandomStream& random);

}  // namespace samapi::generate
