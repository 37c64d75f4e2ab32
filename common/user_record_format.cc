// The three items of an INF.SYS record, byte by byte.
#include "common/user_record_format.h"

#include <cstring>

#include "common/le_bytes.h"

namespace common {

// Moves the three known items between a raw 360-byte record and a UserRecord. The signed language
// index survives both ways: byte 0xFF decodes to -1 and encodes to 0xFF again.
UserRecord decode_user_record(const std::uint8_t* bytes) {
  UserRecord record;
  load_text(record.callsign, bytes + USER_CALLSIGN_OFFSET, sizeof record.callsign);
  record.language = static_cast<std::int8_t>(bytes[USER_LANGUAGE_OFFSET]);
  load_text(record.first_name, bytes + USER_FIRST_NAME_OFFSET, sizeof record.first_name);
  return record;
}

void encode_user_record(const UserRecord& record, std::uint8_t* bytes) {
  // Must come before the stores, which it would otherwise wipe out.
  std::memset(bytes, 0, USER_RECORD_SIZE);
  store_text(bytes + USER_CALLSIGN_OFFSET, record.callsign, sizeof record.callsign);
  bytes[USER_LANGUAGE_OFFSET] = static_cast<std::uint8_t>(record.language);
  store_text(bytes + USER_FIRST_NAME_OFFSET, record.first_name, sizeof record.first_name);
}

}  // namespace common
