// Client of the callbook interface SAMAPI: the multiplex id, the presence test, and the
// request buffers of the seven function codes, laid out byte for byte as on DOS.
//
// Request layout (offsets from the request's start):
//   0      function code
//   1..3   zero
//   4..    function data, as the builders below lay it out
// Reply: byte 0 the status (0 found, 1 not found, 2 or more an error), data from 4.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace common {

constexpr std::uint8_t SAMAPI_VERSION = 0;
constexpr std::uint8_t SAMAPI_RECORD_COUNT = 2;
constexpr std::uint8_t SAMAPI_FIND_CALL = 4;
constexpr std::uint8_t SAMAPI_GET_RECORD = 5;
constexpr std::uint8_t SAMAPI_FIND_NAME = 6;
constexpr std::uint8_t SAMAPI_GET_NAME_ENTRY = 7;
constexpr std::uint8_t SAMAPI_ZIP_LOOKUP = 21;

constexpr std::uint16_t SAMAPI_DEFAULT_ID = 0x99;

constexpr std::uint16_t SELECTOR_BREVIX_RECORD = 124;
constexpr std::uint16_t SELECTOR_KORVEL_RECORD = 95;
constexpr std::uint16_t SELECTOR_LAST_NAME = 126;
constexpr std::uint16_t SELECTOR_LAST_AND_FIRST_NAME = 124;

constexpr std::size_t SAMAPI_REQUEST_SIZE = 48;    // the largest request (find name) is 41
constexpr std::size_t SAMAPI_SHORT_REPLY_SIZE = 8;  // version, record count
constexpr std::size_t SAMAPI_RECORD_REPLY_SIZE = 164;
constexpr std::size_t SAMAPI_ZIP_REPLY_SIZE = 36;

struct SamapiRequest {
  std::array<std::uint8_t, SAMAPI_REQUEST_SIZE> bytes{};
};

SamapiRequest make_version_request();
SamapiRequest make_record_count_request();
// 4: 16-bit 0; 6: callsign, 7 bytes (six characters at most, NUL-padded).
SamapiRequest make_find_call_request(const char* callsign);
// 4: 16-bit selector; 6: 32-bit record number.
SamapiRequest make_get_record_request(std::uint16_t selector, std::int32_t record_number);
// 4: selector; 6: last name, 21 bytes; 27: first name, 12; 39: middle initial, 2, empty.
SamapiRequest make_find_name_request(std::uint16_t selector, const char* last_name, const char* first_name);
// 4: 16-bit 0; 6: 32-bit name-index position.
SamapiRequest make_get_name_entry_request(std::int32_t position);
// 4: five-digit zip text, 6 bytes.
SamapiRequest make_zip_lookup_request(const char* zip_text);

// The multiplex id: $SAMAPI read as a decimal number when it is 1 to 254, else 0x99.
// Read anew on every call.
std::uint16_t samapi_multiplex_id();

// The presence test under the current multiplex id.
bool samapi_present();

// Sends a request under the multiplex id of the latest presence test (before any, the
// current id, then kept); fills reply (reply_size bytes) and returns its status byte.
std::uint8_t samapi_call(const SamapiRequest& request, std::uint8_t* reply, std::size_t reply_size);

}  // namespace common
