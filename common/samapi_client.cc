// Request builders and the multiplex call of the callbook interface client.
#include "common/samapi_client.h"

#include <cstring>
#include <optional>

#include "common/decimal.h"
#include "common/le_bytes.h"
#include "platform/environment.h"
#include "platform/multiplex.h"

namespace common {

namespace {

// Builds the 48-byte requests and sends them through the multiplex. Each builder starts from
// make_request, which gives a zeroed buffer with the function code at byte 0, and then stores its
// data from byte 4. samapi_present settles the multiplex id and keeps it in a static that
// samapi_call sends under, so a change of SAMAPI in the environment takes effect at the next
// presence test.
SamapiRequest make_request(std::uint8_t code) {
  SamapiRequest request;
  request.bytes[0] = code;
  return request;
}

}  // namespace

SamapiRequest make_version_request() { return make_request(SAMAPI_VERSION); }

SamapiRequest make_record_count_request() { return make_request(SAMAPI_RECORD_COUNT); }

SamapiRequest make_find_call_request(const char* callsign) {
  SamapiRequest request = make_request(SAMAPI_FIND_CALL);
  store_u16(&request.bytes[4], 0);
  store_text(&request.bytes[6], callsign, 7);
  return request;
}

SamapiRequest make_get_record_request(std::uint16_t selector, std::int32_t record_number) {
  SamapiRequest request = make_request(SAMAPI_GET_RECORD);
  store_u16(&request.bytes[4], selector);
  store_i32(&request.bytes[6], record_number);
  return request;
}

SamapiRequest make_find_name_request(std::uint16_t selector, const char* last_name, const char* first_name) {
  SamapiRequest request = make_request(SAMAPI_FIND_NAME);
  store_u16(&request.bytes[4], selector);
  // The three texts stand end to end: 6 + 21 = 27, 27 + 12 = 39, and 39 + 2 = 41 of the 48 bytes
  // are in use.
  store_text(&request.bytes[6], last_name, 21);
  store_text(&request.bytes[27], first_name, 12);
  store_text(&request.bytes[39], "", 2);
  return request;
}

SamapiRequest make_get_name_entry_request(std::int32_t position) {
  SamapiRequest request = make_request(SAMAPI_GET_NAME_ENTRY);
  store_u16(&request.bytes[4], 0);
  store_i32(&request.bytes[6], position);
  return request;
}

SamapiRequest make_zip_lookup_request(const char* zip_text) {
  SamapiRequest request = make_request(SAMAPI_ZIP_LOOKUP);
  store_text(&request.bytes[4], zip_text, 6);
  return request;
}

std::uint16_t samapi_multiplex_id() {
  auto value = platform::get_environment("SAMAPI");
  if (!value) return SAMAPI_DEFAULT_ID;
  // The range is tested on the 32-bit value before the cast, so no id is cut to 16 bits: 200 is
  // used as it is, 255 gives the default.
  std::int32_t id = read_decimal(*value);
  if (id >= 1 && id <= 254) return static_cast<std::uint16_t>(id);
  return SAMAPI_DEFAULT_ID;
}

namespace {

// As on DOS, the id found for the presence test is the one the requests after it are
// sent under, so a walk of the whole callbook does not read the environment per record.
std::optional<std::uint16_t>& request_id() {
  static std::optional<std::uint16_t> id;
  return id;
}

}  // namespace

bool samapi_present() {
  // Stored whatever the test then finds, so a failed test also sets the id of later calls.
  request_id() = samapi_multiplex_id();
  return platform::multiplex_presence(*request_id());
}

std::uint8_t samapi_call(const SamapiRequest& request, std::uint8_t* reply, std::size_t reply_size) {
  // Bytes the answer leaves alone read as zero. reply_size must be at least 1, as the status is
  // read from reply[0].
  std::memset(reply, 0, reply_size);
  if (!request_id()) request_id() = samapi_multiplex_id();
  platform::multiplex_request(*request_id(), request.bytes.data(), request.bytes.size(), reply, reply_size);
  return reply[0];
}

}  // namespace common
