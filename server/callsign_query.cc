// Cutting a callsign from the user's line and looking it up by callsign.
#include "server/callsign_query.h"

#include "common/ascii.h"
#include "common/callbook_record.h"
#include "samapi/multiplex/samapi_client.h"
#include "server/callbook_request.h"
#include "server/message_catalogue.h"
#include "server/station_display.h"

namespace server {

namespace {

constexpr int CALLSIGN_MAX_LENGTH = 6;

}  // namespace

int cut_callsign(const char* line, char* output) {
  output[0] = '\0';
  while (*line == ' ') ++line;
  char word[CALLSIGN_MAX_LENGTH + 1];
  int length = 0;
  int digits_after_first = 0;
  for (; line[length] != '\0' && line[length] != ' '; ++length) {
    char c = line[length];
    if (!common::is_ascii_letter_or_digit(c)) return 0;
    if (length >= CALLSIGN_MAX_LENGTH) return 0;
    if (length > 0 && common::is_ascii_digit(c)) ++digits_after_first;
    word[length] = common::ascii_upper(c);
  }
  if (length < 4 || digits_after_first != 1) return 0;
  for (int i = 0; i < length; ++i) output[i] = word[i];
  output[length] = '\0';
  return 1;
}

int query_callsign(ReleaseStamp& release_stamp, const char* line) {
  char callsign[CALLSIGN_MAX_LENGTH + 1];
  if (!cut_callsign(line, callsign)) {
    print_message_block(BLOCK_CALLSIGN_NOT_FOUND);
    return 0;
  }
  std::uint8_t reply[common::SAMAPI_RECORD_REPLY_SIZE];
  std::uint8_t status = callbook_request_or_fail(common::make_find_call_request(callsign), reply, sizeof reply);
  if (status != 0) {
    print_message_block(BLOCK_CALLSIGN_NOT_FOUND);
    return 0;
  }
  show_record(release_stamp, common::decode_reply_record(reply));
  return 1;
}

}  // namespace server
