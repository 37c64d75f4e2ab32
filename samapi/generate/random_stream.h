// The seeded randomness behind the synthetic callbook: splitmix64 streams and pickers
// built only on integer arithmetic, so a seed gives the same files on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace samapi::generate {

inline std::uint64_t mix64(std::uint64_t value) {
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}

// A key for one thing drawn from the seed (a licence, a zip, a Canadian row), so that
// each can be rebuilt on its own without replaying everything before it.
inline std::uint64_t derive_key(std::uint64_t seed, std::uint64_t domain, std::uint64_t index) {
  return mix64(mix64(seed ^ (domain * 0x9E3779B97F4A7C15ull)) + index);
}

class RandomStream {
 public:
  explicit RandomStream(std::uint64_t key) : state_(key) {}

  std::uint64_t next() {
    state_ += 0x9E3779B97F4A7C15ull;
    return mix64(state_);
  }

  // 0 <= result < bound; the tiny modulo bias does not matter for test data.
  std::uint32_t below(std::uint32_t bound) { return static_cast<std::uint32_t>(next() % bound); }

  // True with the given chance in parts per thousand.
  bool chance(std::uint32_t per_mille) { return below(1000) < per_mille; }

  // Biased towards 0: the smaller of two draws, which makes low entries of a table
  // (big cities, first zips of a prefix) more common than the rest.
  std::uint32_t skewed_below(std::uint32_t bound) {
    std::uint32_t a = below(bound), b = below(bound);
    return a < b ? a : b;
  }

  // An index drawn with the given cumulative weights (strictly increasing).
  std::size_t pick_cumulative(std::span<const std::uint32_t> cumulative) {
    std::uint32_t target = below(cumulative.back());
    std::size_t low = 0, high = cumulative.size() - 1;
    while (low < high) {
      std::size_t middle = (low + high) / 2;
      if (cumulative[middle] > target) high = middle;
      else low = middle + 1;
    }
    return low;
  }

 private:
  std::uint64_t state_;
};

}  // namespace samapi::generate
