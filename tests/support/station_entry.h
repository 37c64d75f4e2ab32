// The station most tests file: a licence of class E at 1 MAIN ST, BOSTON, MA 02134, with
// what a test is about given and the rest left empty.
#pragma once

#include <string>

#include "samapi/engine/callbook_writer.h"

namespace test_support {

inline samapi::StationEntry station(const std::string& callsign, const std::string& last, const std::string& first,
                                    const std::string& initial = "", const std::string& zip = "02134",
                                    const std::string& city = "BOSTON", const std::string& state = "MA") {
  samapi::StationEntry entry;
  entry.callsign = callsign;
  entry.licence_class = "E";
  entry.last_name = last;
  entry.first_name = first;
  entry.middle_initial = initial;
  entry.street = "1 MAIN ST";
  entry.city = city;
  entry.state = state;
  entry.zip_text = zip;
  return entry;
}

}  // namespace test_support
