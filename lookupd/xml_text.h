// XML documents written through tinyxml2: elements with text children, printed either
// indented or one element a line without indentation (as QRZ-style clients read it).
#pragma once

#include <tinyxml2.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace lookupd {

// Adds <name>text</name> under parent for each pair, in order.
void add_elements(tinyxml2::XMLElement* parent,
                  std::initializer_list<std::pair<const char*, const std::string&>> elements);

// The same, leaving out the pairs whose text is empty: the QRZ and HamQTH services send
// no element for a value they do not have, and their clients read every element they
// find as holding a text.
void add_filled_elements(tinyxml2::XMLElement* parent,
                         std::initializer_list<std::pair<const char*, const std::string&>> elements);

// A zone or entity number as an element's text; empty for 0, which none of them is.
std::string number_text(int number);

// The document with its declaration; flat: one element a line, no indentation.
std::string xml_text(tinyxml2::XMLDocument& document, bool flat);

}  // namespace lookupd
