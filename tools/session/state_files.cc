// STATE.SYS holds one 20-byte record for each state file: its name after the prefix,
// NUL-padded to 16 bytes, then when it was last used, seconds since the Unix epoch, 32
// bits little-endian; a record whose name is empty is free for the next. It is read
// whole at each login, as INF.SYS is, so a login's cost grows with the files kept (at
// most MAX_STATE_FILES), never with the directory. A file is removed before its record
// is freed: a power cut between the two leaves a record of a file that is gone, never
// a file that no record names.
#include "tools/session/state_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/bbs_callsign.h"
#include "common/brevix_config_format.h"
#include "common/dialogue_state_format.h"
#include "common/le_bytes.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/file_sweep.h"
#include "platform/os_calls.h"
#include "platform/record_store.h"
#include "tools/session/session_log.h"

namespace session {

namespace {

constexpr std::size_t RECORD_BYTES = 20;
constexpr std::size_t NAME_BYTES = 16;

struct IndexEntry {
  std::string name;  // the file's name after the prefix; empty for a free record
  std::int64_t used = 0;
  bool changed = false;
};

IndexEntry decode_entry(const std::uint8_t* bytes) {
  IndexEntry entry;
  for (std::size_t i = 0; i < NAME_BYTES && bytes[i] != 0; ++i) entry.name += static_cast<char>(bytes[i]);
  entry.used = common::load_u32(bytes + NAME_BYTES);
  return entry;
}

void encode_entry(const IndexEntry& entry, std::uint8_t* bytes) {
  std::fill(bytes, bytes + NAME_BYTES, std::uint8_t{0});
  std::copy(entry.name.begin(), entry.name.end(), bytes);
  common::store_u32(bytes + NAME_BYTES, static_cast<std::uint32_t>(std::max<std::int64_t>(entry.used, 0)));
}

// brevix names a state file by the callsign, which the session gives it in upper case,
// with "." for its "-": nothing else in the directory is one.
bool is_state_file_name(std::string name) {
  const std::size_t dot = name.find('.');
  if (dot != std::string::npos) name[dot] = '-';
  return name.size() < NAME_BYTES && common::is_bbs_callsign(name.c_str()) &&
         std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

std::string base_of(const std::string& name) { return name.substr(0, name.find('.')); }

// brevix makes a callsign's state file at its first turn, and to open a name that is
// not there as written it reads the whole directory for one that differs only in case,
// as DOS would find it. The session, which knows from its index that the file is new,
// makes it first with the record brevix would write, so that the turn finds it as
// named whatever the directory holds.
void make_new_state_file(const std::string& directory, const std::string& name) {
  const std::optional<std::string> host = platform::resolve_dos_path(directory);
  if (!host || host->empty()) return;
  const std::string path = *host + (host->back() == '/' ? "" : "/") + name;
  const int handle =
      platform::os_calls().open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (handle < 0) return;  // there already, or brevix makes it
  std::uint8_t bytes[common::DIALOGUE_STATE_SIZE];
  common::encode_dialogue_state(common::DialogueState{}, bytes);
  const bool written = platform::os_calls().write(handle, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes);
  if (platform::os_calls().close(handle) != 0 || !written) platform::os_calls().unlink(path.c_str());
}

}  // namespace

std::string state_file_prefix(const std::string& brevix_path) {
  char name[common::CONFIG_FILE_NAME_BYTES];
  if (!common::make_config_file_name(brevix_path.c_str(), name)) return "";
  std::optional<std::string> text = platform::read_whole_file(name, platform::FileMode::read_text);
  if (!text) return "";
  common::TextLines lines(*text);
  char value[common::CONFIG_PIECE_CHARACTERS + 1];
  if (!common::read_config_line(lines, value) || !common::read_config_line(lines, value)) return "";
  return value;
}

void keep_state_files(const std::string& index_path, const std::function<std::string()>& read_prefix,
                      const std::string& callsign, const std::string& displaced_user, std::int64_t now,
                      const StateFileLimits& limits) {
  std::unique_ptr<platform::RecordStore> index = platform::RecordStore::open(index_path);
  const std::uint8_t* bytes = index ? index->mapped() : nullptr;
  if (!index || (index->length() > 0 && bytes == nullptr)) {
    log_problem("cannot open %s", index_path.c_str());
    return;
  }
  std::vector<IndexEntry> entries;
  const auto records = static_cast<std::size_t>(index->length()) / RECORD_BYTES;
  for (std::size_t i = 0; i < records; ++i) entries.push_back(decode_entry(bytes + i * RECORD_BYTES));

  // Where the files are is read only when a file must be found or removed; without it
  // the index is left as it is, so that no file it names is forgotten.
  std::string directory, start;
  auto place_known = [&] {
    if (!directory.empty()) return true;
    const std::string prefix = read_prefix();
    if (prefix.empty()) return false;
    const std::size_t cut = prefix.find_last_of("/\\");
    directory = cut == std::string::npos ? "." : prefix.substr(0, cut + 1);
    start = cut == std::string::npos ? prefix : prefix.substr(cut + 1);
    return true;
  };
  const auto is_state_file = [&](const platform::SweptFile& file) {
    return file.name.starts_with(start) && file.size == static_cast<std::int64_t>(common::DIALOGUE_STATE_SIZE) &&
           is_state_file_name(file.name.substr(start.size()));
  };
  // The first index takes the files of the sessions before it; the stale go at once.
  if (index->length() == 0) {
    if (!place_known()) return;
    if (platform::remove_chosen_files(directory, [&](const platform::SweptFile& file) {
          if (!is_state_file(file)) return false;
          if (file.modified < limits.stale_before) return true;
          entries.push_back(IndexEntry{file.name.substr(start.size()), file.modified, true});
          return false;
        }) < 0)
      log_problem("cannot open the state file directory %s", directory.c_str());
  }

  std::vector<std::string> going;
  auto let_go = [&](IndexEntry& entry) {
    going.push_back(entry.name);
    entry = IndexEntry{"", 0, true};
  };
  std::string own = callsign;
  std::replace(own.begin(), own.end(), '-', '.');
  std::optional<std::size_t> mine;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    IndexEntry& entry = entries[i];
    if (entry.name.empty()) continue;
    if (entry.name == own && !mine) mine = i;
    else if ((!displaced_user.empty() && base_of(entry.name) == displaced_user) || entry.used < limits.stale_before)
      let_go(entry);
  }
  if (is_state_file_name(own)) {
    if (!mine) {
      if (place_known()) make_new_state_file(directory, start + own);
      const auto free =
          std::find_if(entries.begin(), entries.end(), [](const IndexEntry& e) { return e.name.empty(); });
      mine = static_cast<std::size_t>(free - entries.begin());
      if (free == entries.end()) entries.emplace_back();
      entries[*mine].name = own;
    }
    entries[*mine].used = now;
    entries[*mine].changed = true;
  }
  // Beyond the limit, the least recently used go, never the one just used.
  std::vector<std::size_t> others;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!entries[i].name.empty() && i != mine) others.push_back(i);
  const std::size_t kept = others.size() + (mine ? 1 : 0);
  if (kept > limits.most_files) {
    const std::size_t excess = std::min(kept - limits.most_files, others.size());
    std::partial_sort(others.begin(), others.begin() + static_cast<std::ptrdiff_t>(excess), others.end(),
                      [&](std::size_t a, std::size_t b) { return entries[a].used < entries[b].used; });
    for (std::size_t i = 0; i < excess; ++i) let_go(entries[others[i]]);
  }

  if (!going.empty()) {
    if (!place_known()) return;
    for (std::string& name : going) name = start + name;
    if (platform::remove_named_files(directory, going, is_state_file) < 0)
      log_problem("cannot open the state file directory %s", directory.c_str());
  }
  bool written = true;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].changed) continue;
    std::uint8_t record[RECORD_BYTES];
    encode_entry(entries[i], record);
    written = index->write_at(static_cast<std::int64_t>(i * RECORD_BYTES), record, sizeof record) && written;
  }
  if (!written || !index->sync()) log_problem("cannot write %s", index_path.c_str());
}

}  // namespace session
