// Builds the SAM date files bit for bit as the lookup server reads them.
#include "samapi/engine/date_files.h"

#include "common/date_file_format.h"
#include "common/le_bytes.h"

namespace samapi {

namespace {

std::vector<std::uint8_t> make_header(std::string_view stamp_line, std::size_t total_size) {
  std::vector<std::uint8_t> bytes(total_size, 0);
  common::encode_stamp_header(stamp_line, bytes.data());
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> make_packed_date_file(std::string_view stamp_line,
                                                const std::vector<std::uint16_t>& packed_dates) {
  std::vector<std::uint8_t> bytes = make_header(stamp_line, common::DATE_FILE_HEADER_SIZE + 2 * packed_dates.size());
  for (std::size_t n = 0; n < packed_dates.size(); ++n) {
    common::store_u16(&bytes[static_cast<std::size_t>(common::packed_date_offset(static_cast<std::int64_t>(n)))], packed_dates[n]);
  }
  return bytes;
}

std::vector<std::uint8_t> make_birth_day_file(std::string_view stamp_line,
                                              const std::vector<std::uint16_t>& days) {
  const std::size_t groups = (days.size() + 7) / 8;
  std::vector<std::uint8_t> bytes =
      make_header(stamp_line, common::DATE_FILE_HEADER_SIZE + common::BIRTH_DAY_GROUP_SIZE * groups);
  for (std::size_t n = 0; n < days.size(); ++n) {
    const auto group = static_cast<std::size_t>(common::birth_day_group_offset(static_cast<std::int64_t>(n)));
    common::encode_birth_day(&bytes[group], static_cast<int>(n % 8), days[n]);
  }
  return bytes;
}

}  // namespace samapi
