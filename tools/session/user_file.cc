// Looking a callsign up in the session's INF.SYS and adding its record.
#include "tools/session/user_file.h"

#include <cstring>
#include <optional>
#include <utility>

#include "common/user_record_format.h"
#include "platform/dos_file.h"
#include "tools/session/session_log.h"

namespace session {

namespace {

constexpr std::size_t LONGEST_RECORD_CALLSIGN = sizeof(common::UserRecord::callsign) - 1;

}  // namespace

std::string find_or_add_user(const std::string& path, const std::string& base_callsign,
                             const std::function<NewUser(const std::string& base_callsign)>& new_user) {
  if (base_callsign.size() > LONGEST_RECORD_CALLSIGN) return NO_RECORD;
  // A file that does not exist yet holds no record.
  std::optional<std::string> read =
      platform::file_exists(path) ? platform::read_whole_file(path, platform::FileMode::read_binary) : std::string();
  if (!read) {
    log_problem("cannot read %s", path.c_str());
    return "";
  }
  std::string contents = std::move(*read);
  const std::size_t records = contents.size() / common::USER_RECORD_SIZE;
  for (std::size_t n = 0; n < records; ++n) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(contents.data() + n * common::USER_RECORD_SIZE);
    if (base_callsign == common::decode_user_record(bytes).callsign) return std::to_string(n);
  }

  // Only whole records are kept: a torn tail would shift every record added after it.
  contents.resize(records * common::USER_RECORD_SIZE);
  NewUser fresh = new_user(base_callsign);
  common::UserRecord record;
  std::memcpy(record.callsign, base_callsign.c_str(), base_callsign.size() + 1);
  record.language = fresh.language;
  std::strncpy(record.first_name, fresh.first_name.c_str(), sizeof record.first_name - 1);
  std::uint8_t bytes[common::USER_RECORD_SIZE];
  common::encode_user_record(record, bytes);
  contents.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
  if (!platform::write_file_atomically(path, contents)) {
    log_problem("cannot write %s", path.c_str());
    return "";
  }
  return std::to_string(records);
}

}  // namespace session
