// Reading the user's INF.SYS record, and its language byte ahead of the message file.
#include "server/user_record.h"

#include <cstring>
#include <string>

#include "common/decimal.h"
#include "common/user_record_format.h"
#include "platform/dos_file.h"
#include "server/run_failure.h"
#include "server/server_config.h"

namespace server {

namespace {

constexpr char USER_FILE_NAME[] = "INF.SYS";

// Reads record number record_number_text of the user file at path into record;
// -1 when the file cannot be opened, 0 when no whole record came, 1 otherwise.
int read_record_bytes(const char* path, const char* record_number_text, std::uint8_t* record) {
  auto file = platform::DosFile::open(path, platform::FileMode::read_binary);
  if (!file) return -1;
  // The product is taken in 64 bits: a 32-bit one would wrap a huge record number
  // round to some other user's record.
  std::int64_t offset = static_cast<std::int64_t>(common::read_decimal(record_number_text)) *
                        static_cast<std::int64_t>(common::USER_RECORD_SIZE);
  if (!file->seek(offset)) return 0;
  return file->read(record, common::USER_RECORD_SIZE) == common::USER_RECORD_SIZE ? 1 : 0;
}

}  // namespace

UserRecordRead read_user_record_bytes(const std::string& system_directory, const char* record_number_text) {
  UserRecordRead read;
  read.path = system_directory + USER_FILE_NAME;
  if (read.path.size() < sizeof ServerConfig::bbs_system_directory) {
    read.result = read_record_bytes(read.path.c_str(), record_number_text, read.bytes);
  }
  return read;
}

std::int8_t language_of(const UserRecordRead& read) {
  return read.result == 1 ? common::decode_user_record(read.bytes).language : 0;
}

int store_user_record(const UserRecordRead& read) {
  ServerConfig& config = server_config();
  // A path too long for its 80-byte buffer is refused rather than cut to another name.
  if (read.path.size() >= sizeof config.bbs_system_directory) report_cannot_open(read.path.c_str());
  if (read.result < 0) report_cannot_open(read.path.c_str());
  if (read.result == 0) {
    config.user_text_I[0] = '\0';
    config.user_text_U[0] = '\0';
    return 0;
  }
  common::UserRecord user = common::decode_user_record(read.bytes);
  static_assert(sizeof config.user_text_I == sizeof user.first_name &&
                sizeof config.user_text_U == sizeof user.callsign);
  std::memcpy(config.user_text_I, user.first_name, sizeof user.first_name);
  std::memcpy(config.user_text_U, user.callsign, sizeof user.callsign);
  config.language = user.language;
  return 1;
}

}  // namespace server
