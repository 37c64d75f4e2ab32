// Builds the SAM date files bit for bit as the lookup server reads them.
#include "samapi/engine/date_files.h"

#include <algorithm>

#include "common/le_bytes.h"

namespace samapi {

// Values are placed purely by the order they arrive after the header, so add must run once per
// record in ascending number, then finish once at the end.
DateFileEncoder::DateFileEncoder(Kind kind, std::string_view stamp_line)
    : kind_(kind), output_(common::DATE_FILE_HEADER_SIZE, 0) {
  common::encode_stamp_header(stamp_line, output_.data());
}

void DateFileEncoder::add(std::uint16_t value) {
  if (kind_ == Kind::packed_dates) {
    std::uint8_t bytes[2];
    common::store_u16(bytes, value);
    output_.insert(output_.end(), bytes, bytes + 2);
    return;
  }
  common::encode_birth_day(group_, in_group_, value);
  if (++in_group_ == static_cast<int>(common::BIRTH_DAYS_PER_GROUP)) finish();
}

void DateFileEncoder::finish() {
  // Nothing is pending for packed dates or after a full group; ten birth days make two groups, 144
  // + 18 = 162 bytes.
  if (in_group_ == 0) return;
  output_.insert(output_.end(), group_, group_ + common::BIRTH_DAY_GROUP_SIZE);
  std::fill(group_, group_ + common::BIRTH_DAY_GROUP_SIZE, 0);
  in_group_ = 0;
}

}  // namespace samapi
