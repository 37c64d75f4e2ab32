// Line ends in and out, and the bytes a user's line may hold.
#include "tools/session/user_lines.h"

namespace session {

namespace {

bool is_printable(char c) { return c >= ' ' && c <= '~'; }

}  // namespace

void LineAssembler::feed(std::string_view bytes, std::vector<std::string>& lines) {
  for (char c : bytes) {
    if (c == '\n' && after_cr_) {
      after_cr_ = false;
      continue;
    }
    after_cr_ = c == '\r';
    if (c == '\r' || c == '\n') {
      lines.push_back(current_);
      current_.clear();
    } else if (is_printable(c) && current_.size() < LONGEST_USER_LINE) {
      current_ += c;
    }
  }
}

std::string LineEndTranslator::translate(std::string_view output) {
  std::string translated;
  translated.reserve(output.size() + output.size() / 8);
  for (char c : output) {
    if (c == '\n' && after_cr_) {
      after_cr_ = false;
      continue;
    }
    after_cr_ = c == '\r';
    if (c == '\r' || c == '\n') translated += line_end_;
    else translated += c;
  }
  return translated;
}

}  // namespace session
