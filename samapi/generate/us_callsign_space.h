// The US amateur callsigns the generator hands out: vanity-style short calls (1x2, 2x1,
// 2x2, 1x3) and sequential 2x3 calls, each space walked in a seeded scattered order so
// that slot n of a space is one fixed callsign that no other slot shares.
#pragma once

#include <cstdint>
#include <string_view>

#include "samapi/generate/keyed_permutation.h"

namespace samapi::generate {

struct UsCallsign {
  char text[7];     // zero-terminated, 4 to 6 characters
  char group_code;  // A (1x2, 2x1, A-prefix 2x2), B (2x2), C (1x3), D (2x3)
  int district;     // the call-area digit

  std::string_view view() const { return text; }
};

class UsCallsignSpace {
 public:
  explicit UsCallsignSpace(std::uint64_t seed);

  static std::uint64_t vanity_size();
  static std::uint64_t sequential_size();

  UsCallsign vanity(std::uint64_t slot) const;      // slot < vanity_size()
  UsCallsign sequential(std::uint64_t slot) const;  // slot < sequential_size()

 private:
  KeyedPermutation vanity_order_;
  KeyedPermutation sequential_order_;
};

}  // namespace samapi::generate
