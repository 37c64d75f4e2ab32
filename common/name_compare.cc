// compare_name: the key-against-value rule of the name search.
#include "common/name_compare.h"

namespace common {

int compare_name(std::string_view key, std::string_view value) {
  // Beyond its end a text reads as NUL bytes, as a terminated text does in C; a shorter
  // key reads one blank at its end.
  auto key_at = [&](std::size_t i) -> int {
    if (i < key.size()) return static_cast<unsigned char>(key[i]);
    return (i == key.size() && key.size() < value.size()) ? ' ' : 0;
  };
  auto value_at = [&](std::size_t i) -> int { return i < value.size() ? static_cast<unsigned char>(value[i]) : 0; };
  const std::size_t length = key.size() < value.size() ? key.size() + 1 : key.size();
  for (std::size_t i = 0; i < length; ++i) {
    if (int difference = key_at(i) - value_at(i)) return difference;
  }
  return 0;
}

}  // namespace common
