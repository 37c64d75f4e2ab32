// Packing uses the unit separator, a byte that the folded texts never hold.
#include "samapi/import/licence.h"

#include <algorithm>

#include "samapi/import/uls_date.h"

namespace samapi::import {

namespace {

constexpr char SEPARATOR = '\x1f';

std::string& texts_field(StationEntry& s, int index) {
  switch (index) {
    case 0: return s.licence_class;
    case 1: return s.last_name;
    case 2: return s.first_name;
    case 3: return s.middle_initial;
    case 4: return s.street;
    case 5: return s.city;
    case 6: return s.state;
    case 7: return s.zip_text;
    case 8: return s.note;
    case 9: return s.details.frn;
    case 10: return s.details.applicant_type;
    case 11: return s.details.trustee_callsign;
    case 12: return s.details.trustee_name;
    case 13: return s.details.previous_callsign;
    case 14: return s.details.previous_class;
    case 15: return s.details.attention;
    default: return s.details.qualifications;
  }
}
// Stores of releases built before the details were kept hold the first nine; the
// rest then unpack empty.
constexpr int TEXT_FIELDS = 17;

}  // namespace

std::string pack_station(const StationEntry& station) {
  StationEntry copy = station;
  std::string packed;
  for (int i = 0; i < TEXT_FIELDS; ++i) {
    if (i > 0) packed += SEPARATOR;
    std::string& text = texts_field(copy, i);
    std::replace(text.begin(), text.end(), SEPARATOR, ' ');
    packed += text;
  }
  return packed;
}

StationEntry unpack_station(const Licence& licence) {
  StationEntry station;
  station.callsign = licence.callsign;
  std::size_t start = 0;
  for (int i = 0; i < TEXT_FIELDS; ++i) {
    std::size_t end = licence.packed.find(SEPARATOR, start);
    if (end == std::string::npos) end = licence.packed.size();
    texts_field(station, i).assign(licence.packed, start, end - start);
    start = std::min(end + 1, licence.packed.size());
  }
  station.grant = date_from_key(licence.grant);
  station.expiry = date_from_key(licence.expiry);
  station.details.usi = licence.usi;
  station.details.last_action = date_from_key(licence.last_action);
  return station;
}

}  // namespace samapi::import
