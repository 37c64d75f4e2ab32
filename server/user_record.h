// The user's record in the BBS user file INF.SYS: 360-byte records numbered from 0,
// of which the lookup server reads three items.
//
//   OFFSET  SIZE  ITEM
//        0     7  callsign, at most 6 characters, zero-terminated   ($U)
//       93     1  language index, signed                            (message file)
//      139    13  first name, at most 12 characters, zero-terminated ($I)
#pragma once

#include <cstddef>
#include <cstdint>

namespace server {

constexpr std::size_t USER_RECORD_SIZE = 360;
constexpr std::size_t USER_CALLSIGN_OFFSET = 0;
constexpr std::size_t USER_LANGUAGE_OFFSET = 93;
constexpr std::size_t USER_FIRST_NAME_OFFSET = 139;
static_assert(USER_FIRST_NAME_OFFSET + 13 <= USER_RECORD_SIZE);

// Fills user_text_U, user_text_I and language from the record whose number is
// record_number_text (read as a decimal number). Returns 1 when a whole record was
// read; otherwise empties the two texts, keeps language and returns 0. INF.SYS that
// cannot be opened is reported (path, blocks 19 and 17) and ends the run with 0.
int read_user_record(const char* record_number_text);

// The language byte of the user's record, found through the system directory of the
// BBS initialisation file named in ServerConfig, read before the message file is
// chosen. Prints nothing: 0 when any of the files or the whole record cannot be read.
std::int8_t read_user_language_quietly(const char* record_number_text);

}  // namespace server
