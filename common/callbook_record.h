// CallbookRecord: the 160-byte station record that the callbook interface returns at
// reply offset 4. Texts are NUL-terminated in fixed-width fields unless said.
//
//   OFFSET  SIZE  FIELD
//        0     4  record number, signed: index into the SAM date files
//        4     4  name-index position (name replies)
//        8     4  name-group value: one per last name, ascending with the names
//       12    16  (zero)
//       28     4  zip code as a number
//       32     2  two-digit birth year (16-bit), 0 when unknown
//       34     2  (zero)
//       36     7  callsign
//       43     2  licence class letter, "C" for a club
//       45    21  last name
//       66    12  first name
//       78     2  middle initial, a blank when none
//       80    36  street
//      116    21  city
//      137     3  state
//      140     6  zip text: five digits, or a Canadian postal code filling all six bytes
//                 (no terminator then)
//      146    14  note shown in parentheses after the callsign
#pragma once

#include <cstddef>
#include <cstdint>

namespace common {

constexpr std::size_t CALLBOOK_RECORD_SIZE = 160;

constexpr std::size_t CALLBOOK_RECORD_NUMBER_OFFSET = 0;
constexpr std::size_t CALLBOOK_NAME_POSITION_OFFSET = 4;
constexpr std::size_t CALLBOOK_NAME_GROUP_OFFSET = 8;
constexpr std::size_t CALLBOOK_ZIP_CODE_OFFSET = 28;
constexpr std::size_t CALLBOOK_BIRTH_YEAR_OFFSET = 32;
constexpr std::size_t CALLBOOK_CALLSIGN_OFFSET = 36;
constexpr std::size_t CALLBOOK_LICENCE_CLASS_OFFSET = 43;
constexpr std::size_t CALLBOOK_LAST_NAME_OFFSET = 45;
constexpr std::size_t CALLBOOK_FIRST_NAME_OFFSET = 66;
constexpr std::size_t CALLBOOK_MIDDLE_INITIAL_OFFSET = 78;
constexpr std::size_t CALLBOOK_STREET_OFFSET = 80;
constexpr std::size_t CALLBOOK_CITY_OFFSET = 116;
constexpr std::size_t CALLBOOK_STATE_OFFSET = 137;
constexpr std::size_t CALLBOOK_ZIP_TEXT_OFFSET = 140;
constexpr std::size_t CALLBOOK_ZIP_TEXT_WIDTH = 6;
constexpr std::size_t CALLBOOK_NOTE_OFFSET = 146;

struct CallbookRecord {
  std::int32_t record_number = 0;
  std::int32_t name_position = 0;
  std::int32_t name_group = 0;
  std::int32_t zip_code = 0;
  std::int16_t birth_year = 0;
  char callsign[7] = {};
  char licence_class[2] = {};
  char last_name[21] = {};
  char first_name[12] = {};
  char middle_initial[2] = {};
  char street[36] = {};
  char city[21] = {};
  char state[3] = {};
  char zip_text[7] = {};  // six bytes of the record and a terminator of our own
  char note[14] = {};
};

// Each text field's width is that of its member, so the offsets and the struct cannot
// drift apart unseen.
static_assert(CALLBOOK_CALLSIGN_OFFSET + sizeof(CallbookRecord::callsign) == CALLBOOK_LICENCE_CLASS_OFFSET);
static_assert(CALLBOOK_LICENCE_CLASS_OFFSET + sizeof(CallbookRecord::licence_class) == CALLBOOK_LAST_NAME_OFFSET);
static_assert(CALLBOOK_LAST_NAME_OFFSET + sizeof(CallbookRecord::last_name) == CALLBOOK_FIRST_NAME_OFFSET);
static_assert(CALLBOOK_FIRST_NAME_OFFSET + sizeof(CallbookRecord::first_name) == CALLBOOK_MIDDLE_INITIAL_OFFSET);
static_assert(CALLBOOK_MIDDLE_INITIAL_OFFSET + sizeof(CallbookRecord::middle_initial) == CALLBOOK_STREET_OFFSET);
static_assert(CALLBOOK_STREET_OFFSET + sizeof(CallbookRecord::street) == CALLBOOK_CITY_OFFSET);
static_assert(CALLBOOK_CITY_OFFSET + sizeof(CallbookRecord::city) == CALLBOOK_STATE_OFFSET);
static_assert(CALLBOOK_STATE_OFFSET + sizeof(CallbookRecord::state) == CALLBOOK_ZIP_TEXT_OFFSET);
static_assert(CALLBOOK_ZIP_TEXT_OFFSET + CALLBOOK_ZIP_TEXT_WIDTH == CALLBOOK_NOTE_OFFSET);
static_assert(CALLBOOK_NOTE_OFFSET + sizeof(CallbookRecord::note) == CALLBOOK_RECORD_SIZE);

// Decodes 160 bytes; every text comes out terminated within its field.
CallbookRecord decode_callbook_record(const std::uint8_t* bytes);

// Encodes into 160 bytes; texts cut to their fields and NUL-padded, the zip text to
// six bytes without terminator when it has six characters.
void encode_callbook_record(const CallbookRecord& record, std::uint8_t* bytes);

}  // namespace common
