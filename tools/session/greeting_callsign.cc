// Filling the callsign into the greeting's empty "()".
#include "tools/session/greeting_callsign.h"

namespace session {

// Holds each "(" back until the next byte, in this piece or a later one, shows whether the pair is
// empty. After the first fill, parentheses pass straight through; rest must follow the last piece,
// or a final "(" is lost.
std::string GreetingCallsign::fill(std::string_view piece) {
  std::string out;
  for (char c : piece) {
    if (holding_parenthesis_) {
      holding_parenthesis_ = false;
      out += '(';
      if (c == ')') {
        filled_ = true;
        out += base_callsign_;
      }
    }
    if (c == '(' && !filled_) holding_parenthesis_ = true;
    else out += c;
  }
  return out;
}

std::string GreetingCallsign::rest() {
  if (!holding_parenthesis_) return "";
  holding_parenthesis_ = false;
  return "(";
}

}  // namespace session
