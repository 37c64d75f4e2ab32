// The user's record in the BBS user file INF.SYS (common/user_record_format.h), of
// which the lookup server reads three items.
#pragma once

#include <cstdint>
#include <string>

#include "common/user_record_format.h"

namespace server {

// The user's record as a run reads it, once, ahead of the message file.
struct UserRecordRead {
  std::string path;  // INF.SYS of the system directory
  int result = -1;   // 1 a whole record, 0 none (past the end), -1 the file not opened
  std::uint8_t bytes[common::USER_RECORD_SIZE] = {};
};

// Reads the record whose number is record_number_text (a decimal number) from INF.SYS
// in system_directory; a path too long for its 80-byte buffer is not opened.
UserRecordRead read_user_record_bytes(const std::string& system_directory, const char* record_number_text);

// The record's language byte; 0 unless a whole record was read.
std::int8_t language_of(const UserRecordRead& read);

// Fills user_text_U, user_text_I and language from a record already read. Returns 1
// when it was a whole record; otherwise empties the two texts, keeps language and
// returns 0. INF.SYS that could not be opened, or whose path is too long for its
// buffer, is reported (path, blocks 19 and 17) and ends the run with 0.
int store_user_record(const UserRecordRead& read);

}  // namespace server
