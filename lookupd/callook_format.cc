// The XML form names its elements in lower case and says <class> where JSON says
// operClass; its <trustee> is always there, empty for a station without one, because
// some clients stop reading at a missing element.
#include "lookupd/callook_format.h"

#include "lookupd/json_writer.h"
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
  JsonWriter j(768);
  j.open().text("status", status_word(status));
  if (status == CallookStatus::valid && station) {
    const StationView& s = *station;
    j.text("type", s.type);
    j.open("current").text("callsign", s.callsign).text("operClass", s.class_name).close();
    j.open("previous").text("callsign", s.previous_callsign).text("operClass", s.previous_class_name).close();
    j.open("trustee").text("callsign", s.trustee_callsign).text("name", s.trustee_name).close();
    j.text("name", s.name);
    j.open("address").text("line1", s.street).text("line2", s.city_line).text("attn", s.attention).close();
    j.open("location")
        .text("latitude", s.place.latitude)
        .text("longitude", s.place.longitude)
        .text("gridsquare", s.place.grid)
        .close();
    j.open("otherInfo")
        .text("grantDate", us_date(s.grant))
        .text("expiryDate", us_date(s.expiry))
        .text("lastActionDate", us_date(s.last_action))
        .text("frn", s.frn)
        .text("ulsUrl", s.uls_url)
        .close();
  }
  return Answer{200, JSON_TYPE, j.close().take_line()};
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
