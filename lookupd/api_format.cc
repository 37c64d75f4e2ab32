// Dates are YYYY-MM-DD here, empty strings where the licence gives none; a zone or
// entity number not known is null.
#include "lookupd/api_format.h"

#include <nlohmann/json.hpp>

namespace lookupd {

namespace {

nlohmann::ordered_json station_json(const StationView& s) {
  nlohmann::ordered_json j;
  j["callsign"] = s.callsign;
  j["country"] = s.country_code;
  j["type"] = s.type;
  j["class"] = s.class_letter;
  j["class_name"] = s.class_name;
  j["name"] = s.name;
  j["first_name"] = s.first_name;
  j["middle_initial"] = s.middle_initial;
  j["last_name"] = s.last_name;
  j["address"] = {
      {"street", s.street}, {"city", s.city}, {"state", s.state}, {"zip", s.zip}, {"attention", s.attention}};
  j["grant"] = iso_date(s.grant);
  j["expiry"] = iso_date(s.expiry);
  j["last_action"] = iso_date(s.last_action);
  j["frn"] = s.frn;
  j["usi"] = s.usi;
  j["uls_url"] = s.uls_url;
  j["previous"] = {{"callsign", s.previous_callsign}, {"class", s.previous_class_letter}};
  j["trustee"] = {{"callsign", s.trustee_callsign}, {"name", s.trustee_name}};
  j["qualifications"] = s.qualifications;
  const samapi::places::StationPlace& p = s.place;
  j["location"] = {{"latitude", p.latitude}, {"longitude", p.longitude}, {"grid", p.grid},
                   {"geoloc", p.geoloc},     {"county", p.county},       {"fips", p.fips}};
  auto number = [](int n) { return n == 0 ? nlohmann::ordered_json() : nlohmann::ordered_json(n); };
  j["dxcc"] = {{"entity", p.entity},           {"number", number(p.dxcc)},
               {"cq_zone", number(p.cq_zone)}, {"itu_zone", number(p.itu_zone)},
               {"continent", p.continent},     {"utc_offset", p.utc_offset}};
  return j;
}

}  // namespace

Answer api_station(const StationView& station, const std::string& release) {
  nlohmann::ordered_json j = station_json(station);
  j["release"] = release;
  return Answer{200, JSON_TYPE, j.dump() + "\n"};
}

Answer api_search(const std::vector<StationView>& stations, bool more, std::size_t offset, const std::string& release) {
  nlohmann::ordered_json j;
  j["release"] = release;
  j["offset"] = offset;
  j["count"] = stations.size();
  j["more"] = more;
  j["stations"] = nlohmann::ordered_json::array();
  for (const StationView& s : stations) j["stations"].push_back(station_json(s));
  return Answer{200, JSON_TYPE, j.dump() + "\n"};
}

Answer api_error(int status, const std::string& error, const std::string& callsign) {
  nlohmann::ordered_json j;
  j["error"] = error;
  if (!callsign.empty()) j["callsign"] = callsign;
  return Answer{status, JSON_TYPE, j.dump() + "\n"};
}

}  // namespace lookupd
