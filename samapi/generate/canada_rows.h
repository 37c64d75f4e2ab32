// The synthetic Canadian list in the ISED amateur_delim.txt layout: a header line, then
// 18 ';'-separated fields per station, UTF-8, CR LF. Names and towns are mixed case and
// include accented French names, as the published list does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "samapi/generate/keyed_permutation.h"

namespace samapi::generate {

constexpr int ISED_FIELDS = 18;

class CanadaRows {
 public:
  explicit CanadaRows(std::uint64_t seed);

  // How many distinct Canadian callsigns the generator can hand out.
  static std::uint64_t max_rows();

  static void append_header(std::string& out);
  // Rows must be appended in index order from 0, at most max_rows() of them: each
  // callsign prefix hands out its calls in turn.
  void append_row(std::string& out, std::uint64_t index);

 private:
  std::uint64_t seed_;
  std::vector<KeyedPermutation> suffix_orders_;  // one per callsign prefix
  std::vector<std::uint32_t> issued_;            // per callsign prefix
};

}  // namespace samapi::generate
