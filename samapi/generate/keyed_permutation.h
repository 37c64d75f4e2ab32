// A keyed bijection on [0, size): hands out callsigns in a scattered but collision-free
// order, so the n-th licence always owns the n-th callsign of its space.
#pragma once

#include <cstdint>

namespace samapi::generate {

class KeyedPermutation {
 public:
  KeyedPermutation(std::uint64_t size, std::uint64_t key);

  std::uint64_t size() const { return size_; }
  // index < size(); distinct indices give distinct results below size().
  std::uint64_t apply(std::uint64_t index) const;

 private:
  std::uint64_t feistel(std::uint64_t value) const;

  std::uint64_t size_;
  std::uint64_t key_;
  unsigned half_bits_;
};

}  // namespace samapi::generate
