// Reading a bounded whole number.
#include "common/bounded_number.h"

namespace common {

std::optional<int> bounded_number(std::string_view text, int lowest, int highest) {
  // Nine digits cannot overflow a 32-bit int.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number < lowest || number > highest) return std::nullopt;
  return number;
}

}  // namespace common
