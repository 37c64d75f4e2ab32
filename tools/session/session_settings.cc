// Taking session.conf's values, each checked for what it must be.
#include "tools/session/session_settings.h"

#include <string_view>

#include "common/bounded_number.h"
#include "common/settings_file.h"

namespace session {

namespace {

constexpr const char* WHO = "brevix-session";

// A text the INIT.SRV can carry on one line.
bool fits_a_line(std::string_view value) {
  for (char c : value) {
    if (c == '\n' || c == '\r' || c == ';' || c == '#') return false;
  }
  return value.size() <= 80;
}

}  // namespace

int read_session_settings(const std::string& path, SessionSettings& settings) {
  return common::read_checked_settings(path, WHO, [&](const common::Setting& setting) -> const char* {
    const std::string& name = setting.name;
    const std::string& value = setting.value;
    if (setting.exported) {
      settings.exported[name] = value;
    } else if (name == "BREVIX") {
      settings.brevix = value;
    } else if (name == "SYSDIR") {
      std::string directory = !value.empty() && value.back() != '/' ? value + "/" : value;
      // brevix forms the white pages' paths from it in 80-byte buffers.
      if (directory.size() < 2 || directory.size() > 64 || !fits_a_line(directory)) {
        return "must be a directory of at most 64 characters";
      }
      settings.system_directory = directory;
    } else if (name == "QTH" || name == "SYSOP_NAME" || name == "SYSOP_CALL") {
      if (!fits_a_line(value)) return "must be one line of at most 80 characters without ; or #";
      (name == "QTH"          ? settings.qth
       : name == "SYSOP_NAME" ? settings.sysop_first_name
                              : settings.sysop_callsign) = value;
    } else if (name == "LANGUAGE") {
      const std::optional<int> language = common::bounded_number(value, 0, 127);
      if (!language) return "must be a language index from 0 to 127";
      settings.language = *language;
    } else if (name == "WHITE_PAGES") {
      settings.white_pages = value;
    } else if (name == "LINE_END") {
      if (value != "CR" && value != "CRLF") return "must be CR or CRLF";
      settings.line_end = value == "CR" ? "\r" : "\r\n";
    } else if (name == "IDLE_TIMEOUT" || name == "SESSION_LIMIT") {
      const std::optional<int> seconds = common::bounded_number(value, 1, 86400);
      if (!seconds) return "must be a number of seconds from 1 to 86400";
      (name == "IDLE_TIMEOUT" ? settings.idle_seconds : settings.session_seconds) = *seconds;
    } else if (name == "MAX_USERS") {
      const std::optional<int> users = common::bounded_number(value, 1, 1000000);
      if (!users) return "must be a number of users from 1 to 1000000";
      settings.max_users = *users;
    } else if (name == "MAX_STATE_FILES") {
      const std::optional<int> files = common::bounded_number(value, 1, 1000000);
      if (!files) return "must be a number of files from 1 to 1000000";
      settings.max_state_files = *files;
    } else if (name == "STATE_DAYS") {
      const std::optional<int> days = common::bounded_number(value, 1, 3650);
      if (!days) return "must be a number of days from 1 to 3650";
      settings.state_days = *days;
    } else {
      return "is not a setting of brevix-session";
    }
    return nullptr;
  });
}

}  // namespace session
