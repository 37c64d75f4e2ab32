// A file's text held in memory and read back line by line as the DOS file layer reads
// it, for a file that several readers parse in their own way but the run reads once.
#pragma once

#include <cstddef>
#include <string>

namespace common {

class TextLines {
 public:
  explicit TextLines(const std::string& text) : text_(text) {}

  // As DosFile::read_line: at most size - 1 bytes into buffer, stopping after a line
  // feed, terminated; false, buffer unchanged, at the end. size must be at least 2.
  bool read_line(char* buffer, std::size_t size);

 private:
  const std::string& text_;
  std::size_t next_ = 0;
};

}  // namespace common
