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

// Decodes 160 bytes; every text comes out terminated within its field.
CallbookRecord decode_callbook_record(const std::uint8_t* bytes);

// Encodes into 160 bytes; texts cut to their fields and NUL-padded, the zip text to
// six bytes without terminator when it has six characters.
void encode_callbook_record(const CallbookRecord& record, std::uint8_t* bytes);

}  // namespace common
