// Field-by-field codec of the 160-byte CallbookRecord.
#include "common/callbook_record.h"

#include <cstring>

#include "common/le_bytes.h"

namespace common {

CallbookRecord decode_callbook_record(const std::uint8_t* bytes) {
  CallbookRecord r;
  r.record_number = load_i32(bytes + CALLBOOK_RECORD_NUMBER_OFFSET);
  r.name_position = load_i32(bytes + CALLBOOK_NAME_POSITION_OFFSET);
  r.name_group = load_i32(bytes + CALLBOOK_NAME_GROUP_OFFSET);
  r.zip_code = load_i32(bytes + CALLBOOK_ZIP_CODE_OFFSET);
  r.birth_year = load_i16(bytes + CALLBOOK_BIRTH_YEAR_OFFSET);
  load_text(r.callsign, bytes + CALLBOOK_CALLSIGN_OFFSET, sizeof r.callsign);
  load_text(r.licence_class, bytes + CALLBOOK_LICENCE_CLASS_OFFSET, sizeof r.licence_class);
  load_text(r.last_name, bytes + CALLBOOK_LAST_NAME_OFFSET, sizeof r.last_name);
  load_text(r.first_name, bytes + CALLBOOK_FIRST_NAME_OFFSET, sizeof r.first_name);
  load_text(r.middle_initial, bytes + CALLBOOK_MIDDLE_INITIAL_OFFSET, sizeof r.middle_initial);
  load_text(r.street, bytes + CALLBOOK_STREET_OFFSET, sizeof r.street);
  load_text(r.city, bytes + CALLBOOK_CITY_OFFSET, sizeof r.city);
  load_text(r.state, bytes + CALLBOOK_STATE_OFFSET, sizeof r.state);
  load_text(r.zip_text, bytes + CALLBOOK_ZIP_TEXT_OFFSET, CALLBOOK_ZIP_TEXT_WIDTH + 1);
  load_text(r.note, bytes + CALLBOOK_NOTE_OFFSET, sizeof r.note);
  return r;
}

void encode_callbook_record(const CallbookRecord& r, std::uint8_t* bytes) {
  std::memset(bytes, 0, CALLBOOK_RECORD_SIZE);
  store_i32(bytes + CALLBOOK_RECORD_NUMBER_OFFSET, r.record_number);
  store_i32(bytes + CALLBOOK_NAME_POSITION_OFFSET, r.name_position);
  store_i32(bytes + CALLBOOK_NAME_GROUP_OFFSET, r.name_group);
  store_i32(bytes + CALLBOOK_ZIP_CODE_OFFSET, r.zip_code);
  store_i16(bytes + CALLBOOK_BIRTH_YEAR_OFFSET, r.birth_year);
  store_text(bytes + CALLBOOK_CALLSIGN_OFFSET, r.callsign, sizeof r.callsign);
  store_text(bytes + CALLBOOK_LICENCE_CLASS_OFFSET, r.licence_class, sizeof r.licence_class);
  store_text(bytes + CALLBOOK_LAST_NAME_OFFSET, r.last_name, sizeof r.last_name);
  store_text(bytes + CALLBOOK_FIRST_NAME_OFFSET, r.first_name, sizeof r.first_name);
  store_text(bytes + CALLBOOK_MIDDLE_INITIAL_OFFSET, r.middle_initial, sizeof r.middle_initial);
  store_text(bytes + CALLBOOK_STREET_OFFSET, r.street, sizeof r.street);
  store_text(bytes + CALLBOOK_CITY_OFFSET, r.city, sizeof r.city);
  store_text(bytes + CALLBOOK_STATE_OFFSET, r.state, sizeof r.state);
  // The zip text may fill all six bytes (a Canadian postal code) without terminator.
  std::size_t n = 0;
  while (n < CALLBOOK_ZIP_TEXT_WIDTH && r.zip_text[n] != '\0') {
    bytes[CALLBOOK_ZIP_TEXT_OFFSET + n] = static_cast<std::uint8_t>(r.zip_text[n]);
    ++n;
  }
  store_text(bytes + CALLBOOK_NOTE_OFFSET, r.note, sizeof r.note);
}

}  // namespace common
