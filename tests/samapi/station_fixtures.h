// The small callbook most samapi tests share: a handful of stations chosen so that the
// name index has a suffix name, neighbours of one last name, and ties to break.
#pragma once

#include <vector>

#include "samapi/engine/callbook_writer.h"
#include "tests/support/station_entry.h"

namespace samapi_tests {

using test_support::station;

// In callsign order: K1AAA 0, K1BBB 1, N2CCC 2, W1XYZ 3, W9ZZZ 4.
// In name order: ADAMS JOHN (W9ZZZ) 1, SMITH JR JOHN (K1BBB) 2, SMITHSON ANN (N2CCC) 3,
// ZED AL (K1AAA) 4, ZED BOB (W1XYZ) 5.
inline std::vector<samapi::StationEntry> small_callbook() {
  return {
      station("K1AAA", "Zed", "Al", "", "02134"),
      station("w1xyz", "Zed", "Bob", "Q", "02134-1234"),
      station("K1BBB", "Smith Jr", "John", "A", "02135", "Brighton"),
      station("N2CCC", "Smithson", "Ann", "", "10001", "New York", "NY"),
      station("W9ZZZ", "Adams", "John", "", "60601", "Chicago", "IL"),
  };
}

}  // namespace samapi_tests
