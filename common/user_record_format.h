// The BBS user file INF.SYS in the layout the lookup server reads: 360-byte records
// numbered from 0, record n at byte n * 360. Three items carry meaning for the suite;
// the BBS defines the rest of the record.
//
//   OFFSET  SIZE  ITEM
//        0     7  callsign without SSID, at most 6 characters, zero-terminated ($U)
//       93     1  language index, signed: which message file the user reads
//      139    13  first name, at most 12 characters, zero-terminated          ($I)
#pragma once

#include <cstddef>
#include <cstdint>

namespace common {

constexpr std::size_t USER_RECORD_SIZE = 360;
constexpr std::size_t USER_CALLSIGN_OFFSET = 0;
constexpr std::size_t USER_LANGUAGE_OFFSET = 93;
constexpr std::size_t USER_FIRST_NAME_OFFSET = 139;

struct UserRecord {
  char callsign[7] = {};
  std::int8_t language = 0;
  char first_name[13] = {};
};
static_assert(USER_FIRST_NAME_OFFSET + sizeof(UserRecord::first_name) <= USER_RECORD_SIZE);

// Decodes the three items of 360 bytes; the texts come out terminated within their fields.
UserRecord decode_user_record(const std::uint8_t* bytes);

// Encodes the three items into 360 bytes, every other byte zero; texts are cut to
// their fields.
void encode_user_record(const UserRecord& record, std::uint8_t* bytes);

}  // namespace common
