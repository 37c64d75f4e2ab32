// The request and reply buffers of the callbook interface SAMAPI, laid out byte for
// byte as on DOS: the one place that knows where each field stands, used by the client
// that builds requests, the engine that answers them and every reader of a reply.
//
// Request (offsets from the request's start; integers little-endian):
//   OFFSET  SIZE  FIELD
//        0     1  function code
//        1     3  zero
//        4     2  selector (get record, find name); zero for find call and name entry
//        4     6  zip text, five digits (zip lookup)
//        6     7  callsign, six characters at most, NUL-padded (find call)
//        6     4  record number (get record) or name-index position (name entry), signed
//        6    21  last name (find name)
//       27    12  first name (find name)
//       39     2  middle initial, empty (find name)
// Reply: byte 0 the status (0 found, 1 not found, 2 or more an error), data from 4: a
// 16-bit version, a 32-bit record count, a 160-byte CallbookRecord or a zip place text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/callbook_record.h"

namespace common {

constexpr std::uint8_t SAMAPI_VERSION = 0;
constexpr std::uint8_t SAMAPI_RECORD_COUNT = 2;
constexpr std::uint8_t SAMAPI_FIND_CALL = 4;
constexpr std::uint8_t SAMAPI_GET_RECORD = 5;
constexpr std::uint8_t SAMAPI_FIND_NAME = 6;
constexpr std::uint8_t SAMAPI_GET_NAME_ENTRY = 7;
constexpr std::uint8_t SAMAPI_ZIP_LOOKUP = 21;

constexpr std::uint16_t SELECTOR_BREVIX_RECORD = 124;
constexpr std::uint16_t SELECTOR_KORVEL_RECORD = 95;
constexpr std::uint16_t SELECTOR_LAST_NAME = 126;
constexpr std::uint16_t SELECTOR_LAST_AND_FIRST_NAME = 124;

constexpr std::size_t REQUEST_CODE_OFFSET = 0;
constexpr std::size_t REQUEST_SELECTOR_OFFSET = 4;
constexpr std::size_t REQUEST_ZIP_TEXT_OFFSET = 4;
constexpr std::size_t REQUEST_ZIP_TEXT_WIDTH = 6;
constexpr std::size_t REQUEST_CALLSIGN_OFFSET = 6;
constexpr std::size_t REQUEST_CALLSIGN_WIDTH = 7;
constexpr std::size_t REQUEST_NUMBER_OFFSET = 6;
constexpr std::size_t REQUEST_LAST_NAME_OFFSET = 6;
constexpr std::size_t REQUEST_LAST_NAME_WIDTH = 21;
constexpr std::size_t REQUEST_FIRST_NAME_OFFSET = 27;
constexpr std::size_t REQUEST_FIRST_NAME_WIDTH = 12;
constexpr std::size_t REQUEST_INITIAL_OFFSET = 39;
constexpr std::size_t REQUEST_INITIAL_WIDTH = 2;

// The shortest request of each function code that carries all of its data.
constexpr std::size_t FIND_CALL_REQUEST_SIZE = REQUEST_CALLSIGN_OFFSET + REQUEST_CALLSIGN_WIDTH;
constexpr std::size_t NUMBER_REQUEST_SIZE = REQUEST_NUMBER_OFFSET + 4;
constexpr std::size_t FIND_NAME_REQUEST_SIZE = REQUEST_INITIAL_OFFSET + REQUEST_INITIAL_WIDTH;
constexpr std::size_t ZIP_REQUEST_SIZE = REQUEST_ZIP_TEXT_OFFSET + REQUEST_ZIP_TEXT_WIDTH;
static_assert(REQUEST_LAST_NAME_OFFSET + REQUEST_LAST_NAME_WIDTH == REQUEST_FIRST_NAME_OFFSET);
static_assert(REQUEST_FIRST_NAME_OFFSET + REQUEST_FIRST_NAME_WIDTH == REQUEST_INITIAL_OFFSET);

constexpr std::size_t REPLY_STATUS_OFFSET = 0;
constexpr std::size_t REPLY_DATA_OFFSET = 4;

// The status byte of a reply: 2 and above are errors, which every caller treats alike.
constexpr std::uint8_t REPLY_STATUS_FOUND = 0;
constexpr std::uint8_t REPLY_STATUS_NOT_FOUND = 1;
constexpr std::uint8_t REPLY_STATUS_REFUSED = 2;
constexpr std::uint8_t REPLY_STATUS_DATABASE_FAILURE = 3;

constexpr std::size_t SAMAPI_REQUEST_SIZE = 48;     // the largest request (find name) is 41
constexpr std::size_t SAMAPI_SHORT_REPLY_SIZE = 8;  // version, record count
constexpr std::size_t SAMAPI_RECORD_REPLY_SIZE = REPLY_DATA_OFFSET + CALLBOOK_RECORD_SIZE;
constexpr std::size_t SAMAPI_ZIP_REPLY_SIZE = 36;
// A zip lookup's place text: terminated within the reply, so at most 31 characters.
constexpr std::size_t REPLY_ZIP_TEXT_OFFSET = REPLY_DATA_OFFSET;
constexpr std::size_t REPLY_ZIP_TEXT_LENGTH = SAMAPI_ZIP_REPLY_SIZE - REPLY_ZIP_TEXT_OFFSET - 1;
static_assert(SAMAPI_RECORD_REPLY_SIZE == 164);
static_assert(REPLY_ZIP_TEXT_LENGTH == 31);
static_assert(FIND_NAME_REQUEST_SIZE == 41 && FIND_NAME_REQUEST_SIZE <= SAMAPI_REQUEST_SIZE);

struct SamapiRequest {
  std::array<std::uint8_t, SAMAPI_REQUEST_SIZE> bytes{};
};

SamapiRequest make_version_request();
SamapiRequest make_record_count_request();
SamapiRequest make_find_call_request(const char* callsign);
SamapiRequest make_get_record_request(std::uint16_t selector, std::int32_t record_number);
SamapiRequest make_find_name_request(std::uint16_t selector, const char* last_name, const char* first_name);
SamapiRequest make_get_name_entry_request(std::int32_t position);
SamapiRequest make_zip_lookup_request(const char* zip_text);

// The fields of a request as the engine reads them, from a buffer at least as long as
// the function code's shortest request. Texts come out terminated within their field.
std::uint16_t decode_request_selector(const std::uint8_t* request);
std::int32_t decode_request_number(const std::uint8_t* request);
struct RequestCallsign {
  char text[REQUEST_CALLSIGN_WIDTH];
};
RequestCallsign decode_request_callsign(const std::uint8_t* request);
struct RequestNames {
  char last_name[REQUEST_LAST_NAME_WIDTH];
  char first_name[REQUEST_FIRST_NAME_WIDTH];
};
RequestNames decode_request_names(const std::uint8_t* request);
struct RequestZipText {
  char text[REQUEST_ZIP_TEXT_WIDTH + 1];
};
RequestZipText decode_request_zip_text(const std::uint8_t* request);

// The data of a reply: the station record of a record reply, the version or the
// record count of a short reply.
CallbookRecord decode_reply_record(const std::uint8_t* reply);
std::uint16_t decode_reply_version(const std::uint8_t* reply);
std::int32_t decode_reply_count(const std::uint8_t* reply);

}  // namespace common
