// Lines stay under 80 characters: the record's fields are at most 35 wide.
#include "lookupd/line_format.h"

namespace lookupd {

std::string station_lines(const StationView& s) {
  std::string lines = s.callsign;
  const std::string& kind = s.type == "PERSON" ? s.class_name : s.type;
  if (!kind.empty()) lines += "  " + kind;
  lines += "  " + s.country + "\r\n";
  if (!s.name.empty()) lines += s.name + "\r\n";
  if (!s.street.empty()) lines += s.street + "\r\n";
  if (!s.city_line.empty()) lines += s.city_line + "\r\n";
  if (!s.place.grid.empty()) lines += "Grid " + s.place.grid + "\r\n";
  if (s.grant.year != 0) lines += "Granted " + us_date(s.grant);
  if (s.expiry.year != 0) lines += std::string(s.grant.year != 0 ? ", expires " : "Expires ") + us_date(s.expiry);
  if (s.grant.year != 0 || s.expiry.year != 0) lines += "\r\n";
  if (!s.previous_callsign.empty()) lines += "Previous call " + s.previous_callsign + "\r\n";
  if (!s.trustee_callsign.empty() || !s.trustee_name.empty())
    lines += "Trustee " + s.trustee_callsign + (s.trustee_callsign.empty() ? "" : " ") + s.trustee_name + "\r\n";
  return lines;
}

}  // namespace lookupd
