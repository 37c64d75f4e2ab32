// Field-by-field codec of the 160-byte CallbookRecord.
#include "common/callbook_record.h"

#include <cstring>

#include "common/le_bytes.h"

namespace common {

namespace {
constexpr std::size_t ZIP_TEXT_WIDTH = 6;
}

CallbookRecord decode_callbook_record(const std::uint8_t* bytes) {
  CallbookRecord r;
  r.record_number = load_i32(bytes + 0);
  r.name_position = load_i32(bytes + 4);
  r.name_group = load_i32(bytes + 8);
  r.zip_code = load_i32(bytes + 28);
  r.birth_year = load_i16(bytes + 32);
  load_text(r.callsign, bytes + 36, 7);
  load_text(r.licence_class, bytes + 43, 2);
  load_text(r.last_name, bytes + 45, 21);
  load_text(r.first_name, bytes + 66, 12);
  load_text(r.middle_initial, bytes + 78, 2);
  load_text(r.street, bytes + 80, 36);
  load_text(r.city, bytes + 116, 21);
  load_text(r.state, bytes + 137, 3);
  load_text(r.zip_text, bytes + 140, ZIP_TEXT_WIDTH + 1);
  load_text(r.note, bytes + 146, 14);
  return r;
}

void encode_callbook_record(const CallbookRecord& r, std::uint8_t* bytes) {
  std::memset(bytes, 0, CALLBOOK_RECORD_SIZE);
  store_i32(bytes + 0, r.record_number);
  store_i32(bytes + 4, r.name_position);
  store_i32(bytes + 8, r.name_group);
  store_i32(bytes + 28, r.zip_code);
  store_i16(bytes + 32, r.birth_year);
  store_text(bytes + 36, r.callsign, 7);
  store_text(bytes + 43, r.licence_class, 2);
  store_text(bytes + 45, r.last_name, 21);
  store_text(bytes + 66, r.first_name, 12);
  store_text(bytes + 78, r.middle_initial, 2);
  store_text(bytes + 80, r.street, 36);
  store_text(bytes + 116, r.city, 21);
  store_text(bytes + 137, r.state, 3);
  // The zip text may fill all six bytes (a Canadian postal code) without terminator.
  std::size_t n = 0;
  while (n < ZIP_TEXT_WIDTH && r.zip_text[n] != '\0') {
    bytes[140 + n] = static_cast<std::uint8_t>(r.zip_text[n]);
    ++n;
  }
  store_text(bytes + 146, r.note, 14);
}

}  // namespace common
