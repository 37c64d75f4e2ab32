// The state table: call areas as the FCC draws them, zip prefix ranges as the postal
// service assigns them (rounded), weights by population.
#include "samapi/generate/us_geography.h"

#include <algorithm>
#include <array>
#include <vector>

#include "samapi/generate/us_names.h"

namespace samapi::generate {

namespace {

// Places a station in three dependent steps: a state by weight, a zip from that state's prefix
// range, and a town from that zip. Running totals of the weights are built once and shared by the
// state pickers and the zip count. The draws come from the caller's stream, so the order of the
// calls is part of the result.
constexpr UsState STATES[] = {
    {"CT", 1, 36, 60, 69},    {"ME", 1, 14, 39, 49},    {"MA", 1, 70, 10, 27},    {"NH", 1, 14, 30, 38},
    {"RI", 1, 11, 28, 29},    {"VT", 1, 6, 50, 59},     {"NJ", 2, 93, 70, 89},    {"NY", 2, 195, 100, 149},
    {"DE", 3, 10, 197, 199},  {"DC", 3, 7, 200, 205},   {"MD", 3, 62, 206, 219},  {"PA", 3, 130, 150, 196},
    {"AL", 4, 51, 350, 369},  {"FL", 4, 220, 320, 349}, {"GA", 4, 110, 300, 319}, {"KY", 4, 45, 400, 427},
    {"NC", 4, 107, 270, 289}, {"SC", 4, 53, 290, 299},  {"TN", 4, 70, 370, 385},  {"VA", 4, 87, 220, 246},
    {"AR", 5, 30, 716, 729},  {"LA", 5, 46, 700, 714},  {"MS", 5, 29, 386, 397},  {"NM", 5, 21, 870, 884},
    {"OK", 5, 40, 730, 749},  {"TX", 5, 300, 750, 799}, {"CA", 6, 390, 900, 961}, {"AZ", 7, 74, 850, 865},
    {"ID", 7, 19, 832, 838},  {"MT", 7, 11, 590, 599},  {"NV", 7, 32, 889, 898},  {"OR", 7, 42, 970, 979},
    {"UT", 7, 34, 840, 847},  {"WA", 7, 78, 980, 994},  {"WY", 7, 6, 820, 831},   {"AK", 7, 7, 995, 999},
    {"MI", 8, 100, 480, 499}, {"OH", 8, 118, 430, 458}, {"WV", 8, 18, 247, 268},  {"IL", 9, 125, 600, 629},
    {"IN", 9, 68, 460, 479},  {"WI", 9, 59, 530, 549},  {"CO", 0, 58, 800, 816},  {"IA", 0, 32, 500, 528},
    {"KS", 0, 29, 660, 679},  {"MN", 0, 57, 550, 567},  {"MO", 0, 62, 630, 658},  {"NE", 0, 20, 680, 693},
    {"ND", 0, 8, 580, 588},   {"SD", 0, 9, 570, 577},   {"HI", 6, 14, 967, 968},
};

// Position i of a cumulative list stands for row i of STATES, or for entry i of the same
// district's states, so the lists must be filled in step.
struct StateIndex {
  std::vector<std::uint32_t> all_cumulative;
  std::array<std::vector<std::uint32_t>, 10> district_cumulative;
  std::array<std::vector<const UsState*>, 10> district_states;
};

const StateIndex& state_index() {
  static const StateIndex index = [] {
    StateIndex built;
    std::uint32_t total = 0;
    std::array<std::uint32_t, 10> district_totals{};
    for (const UsState& state : STATES) {
      built.all_cumulative.push_back(total += state.weight);
      auto district = static_cast<std::size_t>(state.district);
      built.district_cumulative[district].push_back(district_totals[district] += state.weight);
      // The pointer stays valid because STATES has static storage.
      built.district_states[district].push_back(&state);
    }
    return built;
  }();
  return index;
}

}  // namespace

const UsState& pick_state(RandomStream& random) { return STATES[random.pick_cumulative(state_index().all_cumulative)]; }

// district must be 0 to 9; each of these has at least one row in STATES, so no list is empty.
const UsState& pick_state_in_district(RandomStream& random, int district) {
  const StateIndex& index = state_index();
  auto slot = static_cast<std::size_t>(district);
  return *index.district_states[slot][random.pick_cumulative(index.district_cumulative[slot])];
}

std::uint32_t pick_zip(RandomStream& random, const UsState& state, std::uint64_t records) {
  // About eight stations to a zip on average; zip slot s lies in prefix s mod P, so a
  // state's zips spread over all its prefixes before a prefix gets a second one.
  const std::uint32_t prefixes = state.last_prefix - state.first_prefix + 1;
  std::uint64_t wanted = records * state.weight / (state_index().all_cumulative.back() * 8ull);
  // The weights add up to 3327, so 100,000 records give CT 3,600,000 / 26,616 = 135 zips. The cap
  // is 99 zips for each prefix, 990 for CT, since no more endings exist.
  auto zips = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::max<std::uint64_t>(wanted, 2), prefixes * 99ull));
  std::uint32_t slot = random.skewed_below(zips);
  // 37 shares no factor with 99, so a prefix gets 99 different endings, 01 to 99, before one
  // repeats. In CT slot 134 has prefix 4 and round 13: (481 + 52) % 99 = 38, which makes zip
  // 06439.
  std::uint32_t prefix = slot % prefixes, suffix = (slot / prefixes * 37 + prefix * 13) % 99;
  return (state.first_prefix + prefix) * 100 + 1 + suffix;
}

std::string_view town_of_zip(std::uint64_t seed, std::uint32_t zip, RandomStream& random) {
  const WeightedTable& towns = us_names().towns;
  // Neighbouring zips share a town, as a town's zips are numbered together.
  std::uint64_t usual = derive_key(seed, 21, zip / 4) % towns.size();
  // The second town also depends on seed and zip alone, so a zip has at most two town names
  // however many stations share it.
  if (random.chance(60)) return towns[derive_key(seed, 22, zip) % towns.size()];
  return towns[usual];
}

}  // namespace samapi::generate
