// Encoders and decoders of the SAMAPI request and reply buffers.
#include "common/samapi_request.h"

#include "common/le_bytes.h"

namespace common {

namespace {

// Turns SAMAPI calls into byte buffers and back, encoders and decoders sharing one set of offsets
// so that both sides agree on where a field stands. An encoder fills a zeroed request once
// make_request has set its code; a decoder copies fields from a raw pointer into a value of its
// own. The decoders check neither length nor function code, so the caller must know which request
// or reply it holds.
SamapiRequest make_request(std::uint8_t code) {
  SamapiRequest request;
  request.bytes[REQUEST_CODE_OFFSET] = code;
  return request;
}

}  // namespace

SamapiRequest make_version_request() { return make_request(SAMAPI_VERSION); }

SamapiRequest make_record_count_request() { return make_request(SAMAPI_RECORD_COUNT); }

SamapiRequest make_find_call_request(const char* callsign) {
  SamapiRequest request = make_request(SAMAPI_FIND_CALL);
  // Already zero from the buffer's initializer; a find call has no selector, and its callsign
  // starts right behind these two bytes.
  store_u16(&request.bytes[REQUEST_SELECTOR_OFFSET], 0);
  store_text(&request.bytes[REQUEST_CALLSIGN_OFFSET], callsign, REQUEST_CALLSIGN_WIDTH);
  return request;
}

SamapiRequest make_get_record_request(std::uint16_t selector, std::int32_t record_number) {
  SamapiRequest request = make_request(SAMAPI_GET_RECORD);
  store_u16(&request.bytes[REQUEST_SELECTOR_OFFSET], selector);
  store_i32(&request.bytes[REQUEST_NUMBER_OFFSET], record_number);
  return request;
}

SamapiRequest make_find_name_request(std::uint16_t selector, const char* last_name, const char* first_name) {
  SamapiRequest request = make_request(SAMAPI_FIND_NAME);
  store_u16(&request.bytes[REQUEST_SELECTOR_OFFSET], selector);
  store_text(&request.bytes[REQUEST_LAST_NAME_OFFSET], last_name, REQUEST_LAST_NAME_WIDTH);
  store_text(&request.bytes[REQUEST_FIRST_NAME_OFFSET], first_name, REQUEST_FIRST_NAME_WIDTH);
  store_text(&request.bytes[REQUEST_INITIAL_OFFSET], "", REQUEST_INITIAL_WIDTH);
  return request;
}

SamapiRequest make_get_name_entry_request(std::int32_t position) {
  SamapiRequest request = make_request(SAMAPI_GET_NAME_ENTRY);
  store_u16(&request.bytes[REQUEST_SELECTOR_OFFSET], 0);
  store_i32(&request.bytes[REQUEST_NUMBER_OFFSET], position);
  return request;
}

SamapiRequest make_zip_lookup_request(const char* zip_text) {
  SamapiRequest request = make_request(SAMAPI_ZIP_LOOKUP);
  store_text(&request.bytes[REQUEST_ZIP_TEXT_OFFSET], zip_text, REQUEST_ZIP_TEXT_WIDTH);
  return request;
}

std::uint16_t decode_request_selector(const std::uint8_t* request) {
  return load_u16(request + REQUEST_SELECTOR_OFFSET);
}

std::int32_t decode_request_number(const std::uint8_t* request) { return load_i32(request + REQUEST_NUMBER_OFFSET); }

RequestCallsign decode_request_callsign(const std::uint8_t* request) {
  RequestCallsign callsign;
  // The array is as wide as the field, 7 bytes, so with the terminator at most six characters come
  // out.
  load_text(callsign.text, request + REQUEST_CALLSIGN_OFFSET, sizeof callsign.text);
  return callsign;
}

RequestNames decode_request_names(const std::uint8_t* request) {
  RequestNames names;
  // Only the two names are taken; the middle initial at 39 is passed over.
  load_text(names.last_name, request + REQUEST_LAST_NAME_OFFSET, sizeof names.last_name);
  load_text(names.first_name, request + REQUEST_FIRST_NAME_OFFSET, sizeof names.first_name);
  return names;
}

RequestZipText decode_request_zip_text(const std::uint8_t* request) {
  RequestZipText zip;
  // All six bytes may be text: the field has no room for a terminator of its own.
  load_text(zip.text, request + REQUEST_ZIP_TEXT_OFFSET, sizeof zip.text);
  return zip;
}

CallbookRecord decode_reply_record(const std::uint8_t* reply) {
  // The status byte is not looked at here, so a caller tests it first. The reply must hold 4 + 160
  // = 164 bytes.
  return decode_callbook_record(reply + REPLY_DATA_OFFSET);
}

std::uint16_t decode_reply_version(const std::uint8_t* reply) { return load_u16(reply + REPLY_DATA_OFFSET); }

// The count stands where the version does, and only the request sent tells which of them a reply
// holds. It ends at 4 + 4 = 8, the whole of a short reply.
std::int32_t decode_reply_count(const std::uint8_t* reply) { return load_i32(reply + REPLY_DATA_OFFSET); }

}  // namespace common
