// Checking the callsign a BBS passes.
#include "common/bbs_callsign.h"

#include <cstring>

#include "common/ascii.h"

namespace common {

bool is_bbs_callsign(const char* callsign) {
  std::size_t length = std::strlen(callsign);
  if (length == 0 || length > MAX_BBS_CALLSIGN_CHARACTERS) return false;
  int dashes = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (is_ascii_letter_or_digit(callsign[i])) continue;
    if (callsign[i] != '-' || i == 0 || i + 1 == length || ++dashes > 1) return false;
  }
  return true;
}

}  // namespace common
