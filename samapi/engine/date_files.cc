// Builds the SAM date files bit for bit as the lookup server reads them.
#include "samapi/engine/date_files.h"

#include <algorithm>

#include "common/le_bytes.h"

namespace samapi {

namespace {

std::vector<std::uint8_t> make_header(std::string_view stamp_line, std::size_t total_size) {
  std::vector<std::uint8_t> bytes(total_size, 0);
  const std::size_t n = std::min(stamp_line.size(), STAMP_LINE_LIMIT);
  std::copy(stamp_line.begin(), stamp_line.begin() + static_cast<std::ptrdiff_t>(n), bytes.begin());
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> make_packed_date_file(std::string_view stamp_line,
                                                const std::vector<std::uint16_t>& packed_dates) {
  std::vector<std::uint8_t> bytes = make_header(stamp_line, DATE_FILE_HEADER_SIZE + 2 * packed_dates.size());
  for (std::size_t n = 0; n < packed_dates.size(); ++n) {
    common::store_u16(&bytes[DATE_FILE_HEADER_SIZE + 2 * n], packed_dates[n]);
  }
  return bytes;
}

std::vector<std::uint8_t> make_birth_day_file(std::string_view stamp_line,
                                              const std::vector<std::uint16_t>& days) {
  const std::size_t groups = (days.size() + 7) / 8;
  std::vector<std::uint8_t> bytes = make_header(stamp_line, DATE_FILE_HEADER_SIZE + BIRTH_DAY_GROUP_SIZE * groups);
  for (std::size_t n = 0; n < days.size(); ++n) {
    const std::size_t group = DATE_FILE_HEADER_SIZE + BIRTH_DAY_GROUP_SIZE * (n / 8);
    const std::size_t first_bit = 9 * (n % 8);
    const unsigned day = days[n] & 0x1FFu;
    for (std::size_t bit = 0; bit < 9; ++bit) {
      if ((day >> bit) & 1u) {
        const std::size_t at = first_bit + bit;
        bytes[group + at / 8] = static_cast<std::uint8_t>(bytes[group + at / 8] | (1u << (at % 8)));
      }
    }
  }
  return bytes;
}

}  // namespace samapi
