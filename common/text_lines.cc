// Reading lines out of a text held in memory.
#include "common/text_lines.h"

#include <cstring>

namespace common {

bool TextLines::read_line(char* buffer, std::size_t size) {
  if (next_ >= text_.size() || size < 2) return false;
  std::size_t count = 0;
  while (count + 1 < size && next_ + count < text_.size()) {
    if (text_[next_ + count++] == '\n') break;
  }
  std::memcpy(buffer, text_.data() + next_, count);
  buffer[count] = '\0';
  next_ += count;
  return true;
}

}  // namespace common
