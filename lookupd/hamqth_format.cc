// The root carries the version and namespace clients check before reading on. A value
// the station lacks is no element at all, as the service sends it; nick, the name a
// logger greets the station by, is a person's first name and a club's own name. country
// is the DXCC entity (Alaska, Puerto Rico, ...), adr_country the mailing address's.
#include "lookupd/hamqth_format.h"

#include "lookupd/xml_text.h"

namespace lookupd {

namespace {

tinyxml2::XMLElement* root_of(tinyxml2::XMLDocument& document) {
  document.InsertEndChild(document.NewDeclaration());
  tinyxml2::XMLElement* root = document.NewElement("HamQTH");
  root->SetAttribute("version", "2.7");
  root->SetAttribute("xmlns", "https://www.hamqth.com");
  document.InsertEndChild(root);
  return root;
}

}  // namespace

Answer hamqth_session(const std::string& session_id) {
  tinyxml2::XMLDocument document;
  add_elements(root_of(document)->InsertNewChildElement("session"), {{"session_id", session_id}});
  return Answer{200, XML_TYPE, xml_text(document, false)};
}

Answer hamqth_search(const StationView& s) {
  tinyxml2::XMLDocument document;
  const std::string& nick = s.type == "PERSON" ? s.first_name : s.name;
  const samapi::places::StationPlace& p = s.place;
  const std::string entity = p.entity.empty() ? s.country : p.entity, dxcc = number_text(p.dxcc),
                    itu = number_text(p.itu_zone), cq = number_text(p.cq_zone), county = s.canadian ? "" : p.county;
  add_filled_elements(root_of(document)->InsertNewChildElement("search"), {{"callsign", s.callsign},
                                                                           {"nick", nick},
                                                                           {"qth", s.city},
                                                                           {"country", entity},
                                                                           {"adif", dxcc},
                                                                           {"itu", itu},
                                                                           {"cq", cq},
                                                                           {"grid", p.grid},
                                                                           {"adr_name", s.name},
                                                                           {"adr_street1", s.street},
                                                                           {"adr_city", s.city},
                                                                           {"adr_zip", s.zip},
                                                                           {"adr_country", s.country},
                                                                           {"us_state", s.state},
                                                                           {"us_county", county},
                                                                           {"latitude", p.latitude},
                                                                           {"longitude", p.longitude},
                                                                           {"continent", p.continent},
                                                                           {"utc_offset", p.utc_offset}});
  return Answer{200, XML_TYPE, xml_text(document, false)};
}

Answer hamqth_error(int status, const std::string& error) {
  tinyxml2::XMLDocument document;
  add_elements(root_of(document)->InsertNewChildElement("session"), {{"error", error}});
  return Answer{status, XML_TYPE, xml_text(document, false)};
}

}  // namespace lookupd
