// Splits a byte stream into lines: a line ends at LF, a CR before it is dropped, any
// other byte (NUL and non-ASCII included) is kept as it is. Counts lines and bytes so
// that reports can name a line and progress can show a percentage. A line longer than
// any real row is cut at MAX_LINE_BYTES and marked, so that a hostile file (gigabytes
// without a line feed) costs no more memory than a real one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "samapi/import/byte_source.h"

namespace samapi::import {

// The longest real licence row is under 1 KB.
constexpr std::size_t MAX_LINE_BYTES = 64 * 1024;

class LineReader {
 public:
  explicit LineReader(ByteSource& source);

  // The next line without its line end; false at the end of the stream. A line longer
  // than MAX_LINE_BYTES comes as its first MAX_LINE_BYTES bytes with too_long() true;
  // the rest of it is skipped, and the next call reads the line after it.
  bool next(std::string& line);
  bool too_long() const { return too_long_; }

  // Number of the line last returned, from 1.
  std::size_t line_number() const { return line_number_; }
  std::int64_t bytes_consumed() const { return consumed_; }
  std::int64_t total_size() const { return source_.total_size(); }

 private:
  bool fill();

  ByteSource& source_;
  std::vector<char> buffer_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  std::size_t line_number_ = 0;
  std::int64_t consumed_ = 0;
  bool at_end_ = false;
  bool too_long_ = false;
};

}  // namespace samapi::import
