// A station of the callbook as every answer format shows it: texts trimmed, names
// joined, class letters turned into the words loggers expect, dates in both orders,
// which country's licence it is, and where the station is.
#pragma once

#include <string>

#include "samapi/engine/station_book.h"
#include "samapi/places/place_tables.h"

namespace lookupd {

struct StationView {
  std::string callsign;
  bool canadian = false;
  std::string country;       // "United States", "Canada"
  std::string country_code;  // "US", "CA"
  std::string type;          // PERSON, CLUB, MILITARY, RACES
  std::string class_letter;  // the record's: E A G P T N (US), A H B (Canada); empty for a club
  std::string class_name;    // EXTRA ... NOVICE; ADVANCED, BASIC WITH HONOURS, BASIC (Canada)
  std::string first_name;
  std::string middle_initial;
  std::string last_name;
  std::string name;  // "FIRST M LAST", or a club's name
  std::string street, city, state, zip;
  std::string city_line;  // "CITY, ST ZIP"
  std::string attention;
  std::string frn;
  std::uint32_t usi = 0;
  std::string uls_url;  // the FCC's page of the licence, empty for none
  std::string previous_callsign, previous_class_letter, previous_class_name;
  std::string trustee_callsign, trustee_name;
  std::string qualifications;
  samapi::CivilDate grant, expiry, last_action;
  samapi::places::StationPlace place;  // position, county, DXCC entity and zones
};

StationView view_of(const samapi::BookStation& station, const samapi::places::PlaceTables& places);

// MM/DD/YYYY and YYYY-MM-DD; empty for no date.
std::string us_date(const samapi::CivilDate& date);
std::string iso_date(const samapi::CivilDate& date);

// The callsign a request names, upper case, or empty when it is no callsign: 3 to 6
// letters and digits, or a portable form (VE3/W1AW, W1AW/P) whose longest part is one.
std::string requested_callsign(const std::string& text);

}  // namespace lookupd
