// Looking a callsign up in the session's INF.SYS and writing its record in place.
#include "tools/session/user_file.h"

#include <cstdint>
#include <cstring>

#include "common/le_bytes.h"
#include "common/user_record_format.h"
#include "platform/record_store.h"
#include "tools/session/session_log.h"

namespace session {

namespace {

constexpr std::size_t LONGEST_RECORD_CALLSIGN = sizeof(common::UserRecord::callsign) - 1;
static_assert(USER_LAST_SEEN_OFFSET >= common::USER_FIRST_NAME_OFFSET + sizeof(common::UserRecord::first_name) &&
              USER_LAST_SEEN_OFFSET + 4 <= common::USER_RECORD_SIZE);

std::uint32_t last_seen_bytes(std::int64_t now) {
  return now < 0 ? 0 : now > 0xffffffffLL ? 0xffffffffU : static_cast<std::uint32_t>(now);
}

struct Search {
  std::size_t records = 0;              // whole records in the file
  std::size_t found = SIZE_MAX;         // the user's record
  std::size_t least_recent = SIZE_MAX;  // the record seen least recently, the first of equals
  std::string least_recent_callsign;
  bool read_failed = false;
};

Search search(platform::RecordStore& file, const std::string& base_callsign) {
  Search result;
  result.records = static_cast<std::size_t>(file.length()) / common::USER_RECORD_SIZE;
  if (result.records == 0) return result;
  // The file is searched where it lies in the page cache, copying nothing, and a
  // callsign field is compared as bytes, its first one alone unless that matches: a
  // login costs next to nothing more with twenty thousand users than with one.
  const std::uint8_t* records = file.mapped();
  if (records == nullptr) {
    result.read_failed = true;
    return result;
  }
  std::uint32_t oldest = 0;
  for (std::size_t n = 0; n < result.records; ++n) {
    const std::uint8_t* bytes = records + n * common::USER_RECORD_SIZE;
    const std::uint8_t* callsign = bytes + common::USER_CALLSIGN_OFFSET;
    if (callsign[0] == static_cast<std::uint8_t>(base_callsign[0]) &&
        std::memcmp(callsign, base_callsign.c_str(), base_callsign.size() + 1) == 0) {
      result.found = n;
      return result;
    }
    const std::uint32_t seen = common::load_u32(bytes + USER_LAST_SEEN_OFFSET);
    if (result.least_recent == SIZE_MAX || seen < oldest) {
      result.least_recent = n;
      oldest = seen;
    }
  }
  if (result.least_recent != SIZE_MAX) {
    result.least_recent_callsign =
        common::decode_user_record(records + result.least_recent * common::USER_RECORD_SIZE).callsign;
  }
  return result;
}

}  // namespace

UserLogin log_user_in(const std::string& path, const std::string& base_callsign, std::int64_t now,
                      std::size_t max_users, const std::function<NewUser(const std::string& base_callsign)>& new_user) {
  UserLogin login;
  if (base_callsign.size() > LONGEST_RECORD_CALLSIGN) {
    login.record = NO_RECORD;
    return login;
  }
  std::unique_ptr<platform::RecordStore> file = platform::RecordStore::open(path);
  if (!file) {
    log_problem("cannot open %s", path.c_str());
    return login;
  }
  const Search found = search(*file, base_callsign);
  if (found.read_failed) {
    log_problem("cannot read %s", path.c_str());
    return login;
  }
  std::uint8_t seen[4];
  common::store_u32(seen, last_seen_bytes(now));
  std::size_t number = found.found;
  bool written;
  if (number != SIZE_MAX) {
    written = file->write_at(static_cast<std::int64_t>(number * common::USER_RECORD_SIZE + USER_LAST_SEEN_OFFSET), seen,
                             sizeof seen);
  } else {
    const bool full = found.records >= max_users && found.least_recent != SIZE_MAX;
    number = full ? found.least_recent : found.records;
    if (full) login.displaced_user = found.least_recent_callsign;
    NewUser fresh = new_user(base_callsign);
    common::UserRecord record;
    std::memcpy(record.callsign, base_callsign.c_str(), base_callsign.size() + 1);
    record.language = fresh.language;
    std::strncpy(record.first_name, fresh.first_name.c_str(), sizeof record.first_name - 1);
    std::uint8_t bytes[common::USER_RECORD_SIZE];
    common::encode_user_record(record, bytes);
    std::memcpy(bytes + USER_LAST_SEEN_OFFSET, seen, sizeof seen);
    // A record added after a torn tail takes the tail's place, where brevix looks for it.
    written = file->write_at(static_cast<std::int64_t>(number * common::USER_RECORD_SIZE), bytes, sizeof bytes);
  }
  if (!written || !file->sync()) {
    log_problem("cannot write %s", path.c_str());
    return login;
  }
  login.record = std::to_string(number);
  return login;
}

}  // namespace session
