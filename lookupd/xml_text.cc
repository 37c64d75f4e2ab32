// tinyxml2 escapes the texts; the flat printer only drops the indentation.
#include "lookupd/xml_text.h"

namespace lookupd {

namespace {

class FlatPrinter final : public tinyxml2::XMLPrinter {
 protected:
  void PrintSpace(int) override {}
};

}  // namespace

void add_elements(tinyxml2::XMLElement* parent,
                  std::initializer_list<std::pair<const char*, const std::string&>> elements) {
  for (const auto& [name, text] : elements) parent->InsertNewChildElement(name)->SetText(text.c_str());
}

void add_filled_elements(tinyxml2::XMLElement* parent,
                         std::initializer_list<std::pair<const char*, const std::string&>> elements) {
  for (const auto& [name, text] : elements)
    if (!text.empty()) parent->InsertNewChildElement(name)->SetText(text.c_str());
}

std::string number_text(int number) { return number == 0 ? "" : std::to_string(number); }

std::string xml_text(tinyxml2::XMLDocument& document, bool flat) {
  if (flat) {
    FlatPrinter printer;
    document.Print(&printer);
    return printer.CStr();
  }
  tinyxml2::XMLPrinter printer;
  document.Print(&printer);
  return printer.CStr();
}

}  // namespace lookupd
