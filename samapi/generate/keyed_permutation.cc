// A four-round Feistel network over the smallest even power of two that covers the
// domain, walked until the result falls inside it.
#include "samapi/generate/keyed_permutation.h"

#include "samapi/generate/random_stream.h"

namespace samapi::generate {

KeyedPermutation::KeyedPermutation(std::uint64_t size, std::uint64_t key) : size_(size), key_(key), half_bits_(1) {
  while ((std::uint64_t{1} << (2 * half_bits_)) < size_) ++half_bits_;
}

std::uint64_t KeyedPermutation::feistel(std::uint64_t value) const {
  const std::uint64_t mask = (std::uint64_t{1} << half_bits_) - 1;
  std::uint64_t left = value >> half_bits_, right = value & mask;
  for (std::uint64_t round = 0; round < 4; ++round) {
    std::uint64_t next_right = left ^ (mix64(key_ + round * 0x632BE59BD9B4E019ull + right) & mask);
    left = right;
    right = next_right;
  }
  return (left << half_bits_) | right;
}

std::uint64_t KeyedPermutation::apply(std::uint64_t index) const {
  // Cycle walking keeps the map a bijection on [0, size): the walk from an index in
  // the domain can only end at an image no other index of the domain reaches.
  std::uint64_t value = feistel(index);
  while (value >= size_) value = feistel(value);
  return value;
}

}  // namespace samapi::generate
