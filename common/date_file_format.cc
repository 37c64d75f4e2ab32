// Birth-day slot codec of samdbb.dat.
#include "common/date_file_format.h"

#include "common/le_bytes.h"

namespace common {

int decode_birth_day(const std::uint8_t* group, int slot) {
  return (load_u16(group + slot) >> slot) & DAY_OF_YEAR_MASK;
}

void encode_birth_day(std::uint8_t* group, int slot, unsigned day) {
  const std::size_t first_bit = 9 * static_cast<std::size_t>(slot);
  day &= DAY_OF_YEAR_MASK;
  for (std::size_t bit = 0; bit < 9; ++bit) {
    if ((day >> bit) & 1u) {
      const std::size_t at = first_bit + bit;
      group[at / 8] = static_cast<std::uint8_t>(group[at / 8] | (1u << (at % 8)));
    }
  }
}

}  // namespace common
