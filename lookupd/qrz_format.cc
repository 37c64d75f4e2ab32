// fname carries the middle initial after the first name, as QRZ-style clients show it;
// efdate and expdate are YYYY-MM-DD. A value the station lacks (a club's fname, a grid
// not known) is no element at all, as the service sends it. country and ccode are the
// mailing address's country, land and dxcc the station's DXCC entity; geoloc says how
// near lat and lon are.
#include "lookupd/qrz_format.h"

#include "lookupd/xml_text.h"

namespace lookupd {

Answer qrz_answer(int status, const std::optional<StationView>& station, const std::string& key,
                  const std::string& error) {
  tinyxml2::XMLDocument document;
  document.InsertEndChild(document.NewDeclaration());
  tinyxml2::XMLElement* root = document.NewElement("QRZDatabase");
  root->SetAttribute("version", "1.34");
  root->SetAttribute("xmlns", "http://xmldata.qrz.com");
  document.InsertEndChild(root);
  if (station) {
    const StationView& s = *station;
    const std::string first =
        s.middle_initial.empty() || s.first_name.empty() ? s.first_name : s.first_name + " " + s.middle_initial;
    const std::string grant = iso_date(s.grant), expiry = iso_date(s.expiry);
    const samapi::places::StationPlace& p = s.place;
    const std::string dxcc = number_text(p.dxcc), ccode = s.canadian ? "1" : "291", cq = number_text(p.cq_zone),
                      itu = number_text(p.itu_zone);
    add_filled_elements(root->InsertNewChildElement("Callsign"), {{"call", s.callsign},
                                                                  {"dxcc", dxcc},
                                                                  {"fname", first},
                                                                  {"name", s.last_name},
                                                                  {"addr1", s.street},
                                                                  {"addr2", s.city},
                                                                  {"state", s.state},
                                                                  {"zip", s.zip},
                                                                  {"country", s.country},
                                                                  {"ccode", ccode},
                                                                  {"lat", p.latitude},
                                                                  {"lon", p.longitude},
                                                                  {"grid", p.grid},
                                                                  {"county", p.county},
                                                                  {"fips", p.fips},
                                                                  {"land", p.entity},
                                                                  {"class", s.class_letter},
                                                                  {"efdate", grant},
                                                                  {"expdate", expiry},
                                                                  {"p_call", s.previous_callsign},
                                                                  {"TimeZone", p.time_zone},
                                                                  {"GMTOffset", p.utc_offset},
                                                                  {"cqzone", cq},
                                                                  {"ituzone", itu},
                                                                  {"geoloc", p.geoloc}});
  }
  tinyxml2::XMLElement* session = root->InsertNewChildElement("Session");
  add_filled_elements(session, {{"Error", error}, {"Key", key}});
  return Answer{status, XML_TYPE, xml_text(document, true)};
}

}  // namespace lookupd
