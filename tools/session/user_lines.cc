// The server's line ends as the node wants them.
#include "tools/session/user_lines.h"

namespace session {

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
