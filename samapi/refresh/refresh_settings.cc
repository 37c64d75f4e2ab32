// refresh.conf is read with the suite's one settings grammar. Its values were once
// taken as written, quotes and a trailing comment included: such a value is now read as
// the grammar says, and named among the changes of meaning that --check reports.
#include "samapi/refresh/refresh_settings.h"

#include <map>

#include "common/bounded_number.h"
#include "common/multiplex_id.h"
#include "common/settings_file.h"
#include "platform/dos_file.h"

namespace samapi::refresh {

namespace {

// Sets one key; false with a message for an unknown key or a bad value.
bool apply(RefreshSettings& settings, const std::string& key, const std::string& value, std::string& problem) {
  std::string* text = key == "LIVE"             ? &settings.live
                      : key == "CACHE"          ? &settings.cache
                      : key == "ULS_WEEKLY_URL" ? &settings.uls_weekly_url
                      : key == "ULS_DAILY_URL"  ? &settings.uls_daily_url
                      : key == "ISED_URL"       ? &settings.ised_url
                      : key == "CA_FILE"        ? &settings.ca_file
                      : key == "USER_AGENT"     ? &settings.user_agent
                                                : nullptr;
  if (text != nullptr) {
    bool may_be_empty = key == "ISED_URL" || key == "CA_FILE" || key == "USER_AGENT";
    if (value.empty() && !may_be_empty) {
      problem = key + " needs a value";
      return false;
    }
    // The timer runs the refresh from /, and korvel in another directory still.
    if (key == "LIVE" && value[0] != '/') {
      problem = "LIVE must be an absolute path, such as /var/lib/brevix/sam";
      return false;
    }
    if (key == "ULS_DAILY_URL" && value.find("%a") == std::string::npos) {
      problem = "ULS_DAILY_URL needs %a where the day (mon ... sun) goes";
      return false;
    }
    *text = value;
    return true;
  }
  struct Limit {
    const char* key;
    int low, high;
    int* target;
  };
  const Limit limits[] = {{"MIN_KEPT_PERCENT", 0, 100, &settings.min_kept_percent},
                          {"MAX_REJECTED_PERCENT", 0, 100, &settings.max_rejected_percent},
                          {"TIMEOUT_SECONDS", 1, 3600, &settings.timeout_seconds},
                          {"RETRY_SECONDS", 0, 3600, &settings.retry_seconds},
                          {"DOWNLOAD_DEADLINE_SECONDS", 1, 86400, &settings.download_deadline_seconds},
                          {"MAX_DOWNLOAD_MIB", 1, 65536, &settings.max_download_mib},
                          {"MAX_REFRESH_AGE_DAYS", 1, 36500, &settings.max_refresh_age_days}};
  for (const Limit& limit : limits) {
    if (key != limit.key) continue;
    const std::optional<int> number = common::bounded_number(value, limit.low, limit.high);
    if (!number) {
      problem = key + " must be a whole number from " + std::to_string(limit.low) + " to " + std::to_string(limit.high);
      return false;
    }
    *limit.target = *number;
    return true;
  }
  if (key == "ID") {
    const std::optional<std::uint16_t> id = common::parse_multiplex_id(value);
    if (!id) {
      problem = "ID must be a multiplex id from 1 to 254";
      return false;
    }
    settings.id = *id;
    return true;
  }
  problem = "unknown setting \"" + key + "\"";
  return false;
}

// How a value is read now that earlier versions, which took a value as written, read
// otherwise; empty when they read it alike.
std::string changed_meaning(const common::Setting& setting) {
  if (!setting.quoted && !setting.commented) return "";
  return setting.name + " is read as \"" + setting.value + "\"; earlier versions kept its " +
         (setting.quoted && setting.commented ? "quotes and the comment after it"
          : setting.quoted                    ? "quotes"
                                              : "comment") +
         " as part of the value";
}

}  // namespace

bool read_refresh_settings(const std::string& path, bool path_given, RefreshSettings& settings,
                           std::vector<std::string>& problems, std::vector<std::string>& changes) {
  if (!path_given && !platform::path_exists(path)) return true;
  // A key set twice is refused: which of the two lines the sysop meant cannot be known.
  std::map<std::string, int> first_lines;
  const int read = common::read_settings_file(
      path,
      [&](const common::Setting& setting) {
        const auto [first, is_first] = first_lines.emplace(setting.name, setting.line_number);
        const std::string where = path + " line " + std::to_string(setting.line_number);
        std::string problem;
        if (setting.exported) problem = "export is no part of refresh.conf: write " + setting.name + "=VALUE alone";
        else if (!is_first)
          problem = setting.name + " is set again (first on line " + std::to_string(first->second) + ")";
        if (problem.empty()) apply(settings, setting.name, setting.value, problem);
        if (!problem.empty()) problems.push_back(where + ": " + problem);
        const std::string change = changed_meaning(setting);
        if (!change.empty()) changes.push_back(where + ": " + change);
      },
      [&problems, &path](int line_number, const std::string& why) {
        problems.push_back(path + " line " + std::to_string(line_number) + " " + why);
      });
  if (read < 0) problems.push_back("cannot read the settings file " + path);
  return problems.empty();
}

bool read_refresh_settings(const std::string& path, bool path_given, RefreshSettings& settings, std::string& error) {
  std::vector<std::string> problems, changes;
  if (read_refresh_settings(path, path_given, settings, problems, changes)) return true;
  error = problems.front();
  return false;
}

}  // namespace samapi::refresh
