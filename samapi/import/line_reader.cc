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
  too_long_ = false;
  bool any = false;
  // One byte past the bound tells a line of exactly MAX_LINE_BYTES from a longer one.
  auto keep = [&](const char* bytes, std::size_t count) {
    const std::size_t room = MAX_LINE_BYTES + 1 - line.size();
    line.append(bytes, count < room ? count : room);
  };
  for (;;) {
    if (start_ == end_ && !fill()) break;
    any = true;
    const char* begin = buffer_.data() + start_;
    const void* lf = std::memchr(begin, '\n', end_ - start_);
    if (lf != nullptr) {
      std::size_t length = static_cast<std::size_t>(static_cast<const char*>(lf) - begin);
      keep(begin, length);
      start_ += length + 1;
      consumed_ += static_cast<std::int64_t>(length + 1);
      break;
    }
    keep(begin, end_ - start_);
    consumed_ += static_cast<std::int64_t>(end_ - start_);
    start_ = end_;
  }
  if (!any) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > MAX_LINE_BYTES) {
    line.resize(MAX_LINE_BYTES);
    too_long_ = true;
  }
  ++line_number_;
  return true;
}

}  // namespace samapi::import
