// The hand-written JSON of the callook answers must be the bytes nlohmann's dump()
// gave before it: nested objects, empty strings and every kind of escape.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "lookupd/json_writer.h"

namespace {

TEST(JsonWriter, WritesTheBytesNlohmannDumps) {
  const std::string texts[] = {
      "", "W1AW", "O'BRIEN \"RED\"", "C:\\HAM", std::string("a\0b", 3), "\b\f\n\r\t", "\x01\x1f\x7f", "caf\xc3\xa9",
  };
  for (const std::string& value : texts) {
    nlohmann::ordered_json expected;
    expected["status"] = "VALID";
    expected["current"] = {{"callsign", value}, {"operClass", ""}};
    expected["name"] = value;
    lookupd::JsonWriter written(16);
    written.open().text("status", "VALID");
    written.open("current").text("callsign", value).text("operClass", "").close();
    EXPECT_EQ(written.text("name", value).close().take_line(), expected.dump() + "\n") << value;
  }
}

}  // namespace
