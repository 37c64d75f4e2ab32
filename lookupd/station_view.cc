// Canada's licences are told by the callsign's prefix (samapi::places::canadian_callsign):
// the record carries no country, and a fifth of the Canadian rows have no province either.
#include "lookupd/station_view.h"

#include <cstdio>

namespace lookupd {

namespace {

std::string trimmed(const char* text) {
  std::string s(text);
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string us_class_name(const std::string& letter) {
  if (letter == "E") return "EXTRA";
  if (letter == "A") return "ADVANCED";
  if (letter == "G") return "GENERAL";
  if (letter == "P") return "TECHNICIAN PLUS";
  if (letter == "T") return "TECHNICIAN";
  if (letter == "N") return "NOVICE";
  return "";
}

std::string canadian_class_name(const std::string& letter) {
  if (letter == "A") return "ADVANCED";
  if (letter == "H") return "BASIC WITH HONOURS";
  if (letter == "B") return "BASIC";
  return "";
}

std::string type_of(const std::string& applicant_type, bool club) {
  if (applicant_type == "M") return "MILITARY";
  if (applicant_type == "R") return "RACES";
  if (club || (applicant_type != "I" && !applicant_type.empty())) return "CLUB";
  return "PERSON";
}

std::string joined(std::initializer_list<const std::string*> parts) {
  std::string text;
  for (const std::string* part : parts) {
    if (part->empty()) continue;
    if (!text.empty()) text += ' ';
    text += *part;
  }
  return text;
}

}  // namespace

StationView view_of(const samapi::BookStation& station, const samapi::places::PlaceTables& places) {
  const common::CallbookRecord& r = station.record;
  const samapi::StationDetails& d = station.details;
  StationView v;
  v.callsign = r.callsign;
  v.canadian = samapi::places::canadian_callsign(v.callsign);
  v.country = v.canadian ? "Canada" : "United States";
  v.country_code = v.canadian ? "CA" : "US";
  const std::string letter = trimmed(r.licence_class);
  const bool club = letter == "C";
  v.type = type_of(d.applicant_type, club);
  v.class_letter = club ? "" : letter;
  v.class_name = v.canadian ? canadian_class_name(v.class_letter) : us_class_name(v.class_letter);
  v.first_name = trimmed(r.first_name);
  v.middle_initial = trimmed(r.middle_initial);
  v.last_name = trimmed(r.last_name);
  v.name = joined({&v.first_name, &v.middle_initial, &v.last_name});
  v.street = trimmed(r.street);
  v.city = trimmed(r.city);
  v.state = trimmed(r.state);
  v.zip = trimmed(r.zip_text);
  // The record keeps a Canadian postal code without its blank.
  if (v.canadian && v.zip.size() == 6) v.zip.insert(3, " ");
  std::string place = v.city;
  if (!v.state.empty()) place += (place.empty() ? "" : ", ") + v.state;
  v.city_line = joined({&place, &v.zip});
  v.attention = d.attention;
  v.frn = d.frn;
  v.usi = d.usi;
  if (d.usi != 0) v.uls_url = "http://wireless2.fcc.gov/UlsApp/UlsSearch/license.jsp?licKey=" + std::to_string(d.usi);
  v.previous_callsign = d.previous_callsign;
  if (!v.previous_callsign.empty()) {
    v.previous_class_letter = d.previous_class;
    v.previous_class_name = us_class_name(d.previous_class);
  }
  v.trustee_callsign = d.trustee_callsign;
  v.trustee_name = d.trustee_name;
  v.qualifications = d.qualifications;
  v.grant = station.grant;
  v.expiry = station.expiry;
  v.last_action = d.last_action;
  v.place = places.place_of({v.canadian, v.callsign, v.state, v.zip, v.city});
  return v;
}

std::string us_date(const samapi::CivilDate& date) {
  if (date.year == 0) return "";
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.month, date.day, date.year);
  return text;
}

std::string iso_date(const samapi::CivilDate& date) {
  if (date.year == 0) return "";
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::string requested_callsign(const std::string& text) {
  if (text.empty() || text.size() > 16) return "";
  std::string upper, longest, part;
  for (char c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const bool letter_or_digit = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter_or_digit && c != '/') return "";
    if (c == '/') {
      if (part.size() > longest.size()) longest = part;
      part.clear();
    } else {
      part += c;
    }
  }
  if (part.size() > longest.size()) longest = part;
  return longest.size() >= 3 && longest.size() <= 6 ? longest : "";
}

}  // namespace lookupd
