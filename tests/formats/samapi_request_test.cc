// The SAMAPI request and reply buffers against golden bytes: what the client builds is
// what the engine reads back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/samapi_request.h"

namespace {

std::vector<std::uint8_t> bytes_of(const common::SamapiRequest& request) {
  return std::vector<std::uint8_t>(request.bytes.begin(), request.bytes.end());
}

TEST(SamapiRequestFormat, FindNameRequestHasItsGoldenBytes) {
  std::vector<std::uint8_t> golden(48, 0);
  auto put = [&](std::size_t at, const char* text) { std::memcpy(&golden[at], text, std::strlen(text)); };
  golden[0] = 6;     //  0 function code: find name
  golden[4] = 0x7E;  //  4 selector 126, last name only
  put(6, "SMITH");   //  6 last name, NUL-padded to 21 bytes
  put(27, "JOHN");   // 27 first name, NUL-padded to 12 bytes
                     // 39 middle initial, empty; 41..47 unused
  const common::SamapiRequest request = common::make_find_name_request(common::SELECTOR_LAST_NAME, "SMITH", "JOHN");
  EXPECT_EQ(bytes_of(request), golden);
  EXPECT_EQ(common::decode_request_selector(golden.data()), common::SELECTOR_LAST_NAME);
  const common::RequestNames names = common::decode_request_names(golden.data());
  EXPECT_STREQ(names.last_name, "SMITH");
  EXPECT_STREQ(names.first_name, "JOHN");
}

TEST(SamapiRequestFormat, NumberRequestsHaveTheirGoldenBytes) {
  struct Case {
    common::SamapiRequest request;
    std::vector<std::uint8_t> head;  // the first ten bytes; the rest are zero
  };
  const Case cases[] = {
      // code, zero x 3, selector 124, record number 70000
      {common::make_get_record_request(common::SELECTOR_BREVIX_RECORD, 70000),
       {5, 0, 0, 0, 0x7C, 0x00, 0x70, 0x11, 0x01, 0x00}},
      // code, zero x 3, selector 0, position -2
      {common::make_get_name_entry_request(-2), {7, 0, 0, 0, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF}},
      {common::make_version_request(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {common::make_record_count_request(), {2, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> golden = c.head;
    golden.resize(48, 0);
    EXPECT_EQ(bytes_of(c.request), golden) << "function code " << int(c.head[0]);
  }
  EXPECT_EQ(common::decode_request_number(bytes_of(cases[0].request).data()), 70000);
  EXPECT_EQ(common::decode_request_number(bytes_of(cases[1].request).data()), -2);
}

TEST(SamapiRequestFormat, TextRequestsAreCutToTheirFields) {
  std::vector<std::uint8_t> golden(48, 0);
  golden[0] = 4;                         //  0 function code: find call
  std::memcpy(&golden[6], "W1ABCD", 6);  //  6 callsign: six characters, then NUL
  EXPECT_EQ(bytes_of(common::make_find_call_request("W1ABCDEF")), golden);
  EXPECT_STREQ(common::decode_request_callsign(golden.data()).text, "W1ABCD");

  std::vector<std::uint8_t> zip(48, 0);
  zip[0] = 21;                       //  0 function code: zip lookup
  std::memcpy(&zip[4], "02134", 5);  //  4 zip text, NUL-padded to 6 bytes
  EXPECT_EQ(bytes_of(common::make_zip_lookup_request("02134")), zip);
  EXPECT_STREQ(common::decode_request_zip_text(zip.data()).text, "02134");
  std::memcpy(&zip[4], "K1A0B1", 6);  //  4 six characters leave no terminator
  EXPECT_STREQ(common::decode_request_zip_text(zip.data()).text, "K1A0B1");
}

TEST(SamapiReplyFormat, DataStandsAfterTheStatus) {
  std::vector<std::uint8_t> reply(164, 0);
  reply[0] = 0;                             //   0 status: found
  reply[4] = 0x64;                          //   4 version 100 / record count 100
  std::memcpy(&reply[4 + 36], "W1XYZ", 5);  //  40 the record's callsign
  EXPECT_EQ(common::decode_reply_version(reply.data()), 100);
  EXPECT_EQ(common::decode_reply_count(reply.data()), 100);
  const common::CallbookRecord record = common::decode_reply_record(reply.data());
  EXPECT_EQ(record.record_number, 100);
  EXPECT_STREQ(record.callsign, "W1XYZ");
}

}  // namespace
