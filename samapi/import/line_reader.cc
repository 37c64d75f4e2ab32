// Line splitting over a fixed buffer refilled from the source.
#include "samapi/import/line_reader.h"

#include <cstring>

namespace samapi::import {

namespace {
constexpr std::size_t BUFFER_BYTES = 1 << 16;
}

LineReader::LineReader(ByteSource& source) : source_(source), buffer_(BUFFER_BYTES) {}

bool LineReader::fill() {
  if (at_end_) return false;
  std::size_t n = source_.read(buffer_.data(), buffer_.size());
  if (n == 0) {
    at_end_ = true;
    return false;
  }
  start_ = 0;
  end_ = n;
  return true;
}

bool LineReader::next(std::string& line) {
  line.clear();
  bool any = false;
  for (;;) {
    if (start_ == end_ && !fill()) break;
    any = true;
    const char* begin = buffer_.data() + start_;
    const void* lf = std::memchr(begin, '\n', end_ - start_);
    if (lf != nullptr) {
      std::size_t length = static_cast<std::size_t>(static_cast<const char*>(lf) - begin);
      line.append(begin, length);
      start_ += length + 1;
      consumed_ += static_cast<std::int64_t>(length + 1);
      break;
    }
    line.append(begin, end_ - start_);
    consumed_ += static_cast<std::int64_t>(end_ - start_);
    start_ = end_;
  }
  if (!any) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++line_number_;
  return true;
}

}  // namespace samapi::import
