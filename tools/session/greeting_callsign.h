// The callsign in the greeting of a user the user file cannot hold: brevix takes $U
// from the user's record, and a base callsign of more than six characters has none,
// so its "($U)" comes out as "()". The session knows the callsign and fills it in.
#pragma once

#include <string>
#include <string_view>

namespace session {

// Fills base_callsign into the first "()" of the output it is given, also where the
// pair is split between two pieces; every other byte passes unchanged.
class GreetingCallsign {
 public:
  explicit GreetingCallsign(std::string base_callsign) : base_callsign_(std::move(base_callsign)) {}

  // The piece as the user is to see it; a "(" that ends it is held for the next one.
  std::string fill(std::string_view piece);

  // What is still held, once the output has ended.
  std::string rest();

 private:
  std::string base_callsign_;
  bool holding_parenthesis_ = false;
  bool filled_ = false;
};

}  // namespace session
