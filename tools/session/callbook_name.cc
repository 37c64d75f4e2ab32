// One find-call request to the callbook interface.
#include "tools/session/callbook_name.h"

#include <cstdint>
#include <string>

#include "common/callbook_record.h"
#include "samapi/multiplex/samapi_client.h"

namespace session {

namespace {

// Asks the callbook interface for one callsign and recases the first name in the reply; a missing
// interface, a failed call and a record for another callsign all give "".
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string callbook_first_name(const std::string& base_callsign) {
  if (!samapi::samapi_present()) return "";
  std::uint8_t reply[common::SAMAPI_RECORD_REPLY_SIZE];
  if (samapi::samapi_call(common::make_find_call_request(base_callsign.c_str()), reply, sizeof reply) != 0) return "";
  common::CallbookRecord record = common::decode_reply_record(reply);
  std::string callsign = record.callsign;
  while (!callsign.empty() && callsign.front() == ' ') callsign.erase(0, 1);
  while (!callsign.empty() && callsign.back() == ' ') callsign.pop_back();
  // The record's callsign is compared without its padding blanks, so that a user is not given
  // another station's name.
  if (callsign != base_callsign) return "";
  std::string name = record.first_name;
  bool word_start = true;
  for (char& c : name) {
    // A word's first character is kept as it came: "MARY-ANN" becomes "Mary-Ann".
    c = word_start ? c : lower(c);
    word_start = c == ' ' || c == '-';
  }
  return name;
}

}  // namespace session
