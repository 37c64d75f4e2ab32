// A table of texts with integer weights, drawn by cumulative weight; the shape shared
// by every name, street and city list of the generator.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "samapi/generate/random_stream.h"

namespace samapi::generate {

class WeightedTable {
 public:
  // Zipf-like: entry r weighs about 1 / (r + 1), so the first entries are common and
  // the tail is rare.
  static WeightedTable zipf(std::vector<std::string_view> entries);
  // Every entry the same weight.
  static WeightedTable uniform(std::vector<std::string_view> entries);

  std::string_view pick(RandomStream& random) const { return entries_[random.pick_cumulative(cumulative_)]; }
  std::string_view operator[](std::size_t index) const { return entries_[index]; }
  std::size_t size() const { return entries_.size(); }

 private:
  std::vector<std::string_view> entries_;
  std::vector<std::uint32_t> cumulative_;
};

inline WeightedTable WeightedTable::zipf(std::vector<std::string_view> entries) {
  WeightedTable table;
  std::uint32_t total = 0;
  for (std::size_t rank = 0; rank < entries.size(); ++rank) {
    total += static_cast<std::uint32_t>(1000000 / (rank + 1));
    table.cumulative_.push_back(total);
  }
  table.entries_ = std::move(entries);
  return table;
}

inline WeightedTable WeightedTable::uniform(std::vector<std::string_view> entries) {
  WeightedTable table;
  for (std::size_t index = 0; index < entries.size(); ++index)
    table.cumulative_.push_back(static_cast<std::uint32_t>(index + 1));
  table.entries_ = std::move(entries);
  return table;
}

}  // namespace samapi::generate
