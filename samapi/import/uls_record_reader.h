// Reads the rows of one ULS file and mends what the FCC's files are known to get wrong:
// a record broken across lines is joined until it has its field count; a row with more
// fields than its layout is taken as a newer layout when its known fields are sound, or
// repaired when exactly one free-text field can have held the stray "|"; a stray '"'
// is removed. Each repair and each rejected row goes to the report with its line.
#pragma once

#include <cstddef>
#include <string>

#include "samapi/import/import_report.h"
#include "samapi/import/line_reader.h"
#include "samapi/import/uls_layout.h"

namespace samapi::import {

// More stray "|" than this in one row is taken for no licence row at all.
constexpr std::size_t MAX_STRAY_BARS = 8;

class UlsRecordReader {
 public:
  UlsRecordReader(LineReader& lines, const UlsLayout& layout, ImportReport& report, FileTally& tally);

  // The next sound row, its fields in `fields`; rows that cannot be used are counted
  // as read and rejected on the way. False at the end of the file.
  bool next(Fields& fields);

  // Line on which the row last returned began.
  std::size_t line() const { return first_line_; }

 private:
  bool starts_record(const std::string& line) const;
  bool next_line(std::string& line);
  bool mend(Fields& fields);

  LineReader& lines_;
  const UlsLayout& layout_;
  ImportReport& report_;
  FileTally& tally_;
  std::string pending_;
  bool has_pending_ = false;
  std::size_t pending_line_ = 0;
  std::size_t first_line_ = 0;
};

// Splits at every separator; n separators give n + 1 fields.
void split_fields(const std::string& line, char separator, Fields& fields);

}  // namespace samapi::import
