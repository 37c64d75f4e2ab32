// The XML form names its elements in lower case and says <class> where JSON says
// operClass; its <trustee> is always there, empty for a station without one, because
// some clients stop reading at a missing element.
#include "lookupd/callook_format.h"

#include <nlohmann/json.hpp>

#include "lookupd/xml_text.h"

namespace lookupd {

namespace {

const char* status_word(CallookStatus status) {
  switch (status) {
    case CallookStatus::valid: return "VALID";
    case CallookStatus::invalid: return "INVALID";
    default: return "UPDATING";
  }
}

}  // namespace

Answer callook_json(CallookStatus status, const std::optional<StationView>& station) {
  nlohmann::ordered_json j;
  j["status"] = status_word(status);
  if (status == CallookStatus::valid && station) {
    const StationView& s = *station;
    j["type"] = s.type;
    j["current"] = {{"callsign", s.callsign}, {"operClass", s.class_name}};
    j["previous"] = {{"callsign", s.previous_callsign}, {"operClass", s.previous_class_name}};
    j["trustee"] = {{"callsign", s.trustee_callsign}, {"name", s.trustee_name}};
    j["name"] = s.name;
    j["address"] = {{"line1", s.street}, {"line2", s.city_line}, {"attn", s.attention}};
    j["location"] = {{"latitude", s.place.latitude}, {"longitude", s.place.longitude}, {"gridsquare", s.place.grid}};
    j["otherInfo"] = {{"grantDate", us_date(s.grant)},
                      {"expiryDate", us_date(s.expiry)},
                      {"lastActionDate", us_date(s.last_action)},
                      {"frn", s.frn},
                      {"ulsUrl", s.uls_url}};
  }
  return Answer{200, JSON_TYPE, j.dump() + "\n"};
}

Answer callook_xml(CallookStatus status, const std::optional<StationView>& station) {
  tinyxml2::XMLDocument document;
  document.InsertEndChild(document.NewDeclaration());
  tinyxml2::XMLElement* root = document.NewElement("callook");
  document.InsertEndChild(root);
  const std::string word = status_word(status);
  add_elements(root, {{"status", word}});
  if (status == CallookStatus::valid && station) {
    const StationView& s = *station;
    add_elements(root, {{"type", s.type}});
    add_elements(root->InsertNewChildElement("current"), {{"callsign", s.callsign}, {"class", s.class_name}});
    add_elements(root->InsertNewChildElement("previous"),
                 {{"callsign", s.previous_callsign}, {"class", s.previous_class_name}});
    add_elements(root->InsertNewChildElement("trustee"), {{"callsign", s.trustee_callsign}, {"name", s.trustee_name}});
    add_elements(root, {{"name", s.name}});
    add_elements(root->InsertNewChildElement("address"),
                 {{"line1", s.street}, {"line2", s.city_line}, {"attn", s.attention}});
    add_elements(root->InsertNewChildElement("location"),
                 {{"latitude", s.place.latitude}, {"longitude", s.place.longitude}, {"gridsquare", s.place.grid}});
    const std::string grant = us_date(s.grant), expiry = us_date(s.expiry), last = us_date(s.last_action);
    add_elements(root->InsertNewChildElement("otherinfo"), {{"grantdate", grant},
                                                            {"expirydate", expiry},
                                                            {"lastactiondate", last},
                                                            {"frn", s.frn},
                                                            {"ulsurl", s.uls_url}});
  } else {
    const std::string none;
    add_elements(root->InsertNewChildElement("trustee"), {{"callsign", none}, {"name", none}});
  }
  return Answer{200, XML_TYPE, xml_text(document, false)};
}

}  // namespace lookupd
