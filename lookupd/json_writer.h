// Compact JSON written in one pass into one string, byte for byte as nlohmann's dump()
// writes the same object: for answers built on every request, where a document tree
// of temporaries would cost more than the lookup.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lookupd {

class JsonWriter {
 public:
  explicit JsonWriter(std::size_t expected_bytes) { text_.reserve(expected_bytes); }

  // Opens an object: the outermost one with no key, any other as the value of key.
  JsonWriter& open(std::string_view key = {});
  JsonWriter& close();
  // A member whose value is a string.
  JsonWriter& text(std::string_view key, std::string_view value);

  // What has been written, and a newline; the writer starts afresh after.
  std::string take_line();

 private:
  void begin_member(std::string_view key);
  void append_string(std::string_view value);

  std::string text_;
  bool first_member_ = true;
};

}  // namespace lookupd
