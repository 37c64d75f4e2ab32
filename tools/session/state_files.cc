// Finding the state files by BREVIX.CFG and removing those no longer wanted.
#include "tools/session/state_files.h"

#include <algorithm>
#include <optional>

#include "common/bbs_callsign.h"
#include "common/brevix_config_format.h"
#include "common/dialogue_state_format.h"
#include "platform/dos_file.h"
#include "platform/file_sweep.h"
#include "tools/session/session_log.h"

namespace session {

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

void remove_state_files(const std::string& prefix, const std::string& displaced_user,
                        std::optional<std::int64_t> stale_before) {
  const std::size_t cut = prefix.find_last_of("/\\");
  const std::string directory = cut == std::string::npos ? "." : prefix.substr(0, cut + 1);
  const std::string start = cut == std::string::npos ? prefix : prefix.substr(cut + 1);
  int removed = platform::remove_chosen_files(directory, [&](const platform::SweptFile& file) {
    if (!file.name.starts_with(start) || file.size != static_cast<std::int64_t>(common::DIALOGUE_STATE_SIZE)) {
      return false;
    }
    // brevix names a state file by the callsign, which the session gives it in upper
    // case, with "." for its "-": nothing else in the directory is one.
    std::string callsign = file.name.substr(start.size());
    const std::size_t dot = callsign.find('.');
    if (dot != std::string::npos) callsign[dot] = '-';
    if (!common::is_bbs_callsign(callsign.c_str()) ||
        std::any_of(callsign.begin(), callsign.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
      return false;
    }
    if (!displaced_user.empty() && callsign.substr(0, callsign.find('-')) == displaced_user) return true;
    return stale_before && file.modified < *stale_before;
  });
  if (removed < 0) log_problem("cannot open the state file directory %s", directory.c_str());
}

}  // namespace session
