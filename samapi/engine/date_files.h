// The bytes of the three SAM date files: samdbx.dat (expiry) and samdbi.dat (grant)
// with a packed date per record, samdbb.dat with the birth days packed nine bits each.
// The callbook writer encodes them record by record as it numbers the stations.
// Their layout is in common/date_file_format.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/date_file_format.h"

namespace samapi {

// Encodes one date file in record-number order; the bytes come out as they are
// complete, so a file of any length needs only a small buffer.
class DateFileEncoder {
 public:
  enum class Kind { packed_dates, birth_days };
  // The header (the stamp line as the lookup server reads it) is the first output.
  DateFileEncoder(Kind kind, std::string_view stamp_line);

  // The next record's packed date, or its day of the year (cut to nine bits).
  void add(std::uint16_t value);
  // Ends the file: a birth-day group left part-filled is written out with zero slots.
  void finish();

  // The bytes complete so far; the caller takes them and clears the vector.
  std::vector<std::uint8_t>& output() { return output_; }

 private:
  Kind kind_;
  std::vector<std::uint8_t> output_;
  std::uint8_t group_[common::BIRTH_DAY_GROUP_SIZE] = {};
  int in_group_ = 0;
};

}  // namespace samapi
