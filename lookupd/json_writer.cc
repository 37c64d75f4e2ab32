// Strings are escaped as nlohmann's serializer escapes them without ensure_ascii:
// quote, backslash and the short forms of five controls; other controls as \u00xx in
// lower-case hex; every other byte as it is (the callbook's texts are ASCII).
#include "lookupd/json_writer.h"

#include <utility>

namespace lookupd {

JsonWriter& JsonWriter::open(std::string_view key) {
  if (!text_.empty()) begin_member(key);
  text_ += '{';
  first_member_ = true;
  return *this;
}

JsonWriter& JsonWriter::close() {
  text_ += '}';
  first_member_ = false;
  return *this;
}

JsonWriter& JsonWriter::text(std::string_view key, std::string_view value) {
  begin_member(key);
  append_string(value);
  return *this;
}

std::string JsonWriter::take_line() {
  text_ += '\n';
  first_member_ = true;
  return std::exchange(text_, {});
}

void JsonWriter::begin_member(std::string_view key) {
  if (!first_member_) text_ += ',';
  first_member_ = false;
  append_string(key);
  text_ += ':';
}

void JsonWriter::append_string(std::string_view value) {
  static constexpr char HEX[] = "0123456789abcdef";
  text_ += '"';
  std::size_t plain_from = 0;
  for (std::size_t at = 0; at < value.size(); ++at) {
    const auto byte = static_cast<unsigned char>(value[at]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    text_.append(value, plain_from, at - plain_from);
    plain_from = at + 1;
    switch (byte) {
      case '"': text_ += "\\\""; break;
      case '\\': text_ += "\\\\"; break;
      case '\b': text_ += "\\b"; break;
      case '\f': text_ += "\\f"; break;
      case '\n': text_ += "\\n"; break;
      case '\r': text_ += "\\r"; break;
      case '\t': text_ += "\\t"; break;
      default:
        text_ += "\\u00";
        text_ += HEX[byte >> 4];
        text_ += HEX[byte & 0xF];
    }
  }
  text_.append(value, plain_from);
  text_ += '"';
}

}  // namespace lookupd
