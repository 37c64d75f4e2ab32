// Values are taken as written after the '=' (blanks around key and value trimmed), so a
// URL with '$' or quotes means what it says.
#include "samapi/refresh/refresh_settings.h"

#include <cerrno>
#include <fstream>
#include <map>

#include "common/multiplex_id.h"

namespace samapi::refresh {

namespace {

std::string trimmed(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  std::size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

bool parse_number(const std::string& text, long low, long high, long& value) {
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= low && value <= high;
}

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
    long low, high;
    int* target;
  };
  const Limit limits[] = {{"MIN_KEPT_PERCENT", 0, 100, &settings.min_kept_percent},
                          {"MAX_REJECTED_PERCENT", 0, 100, &settings.max_rejected_percent},
                          {"TIMEOUT_SECONDS", 1, 3600, &settings.timeout_seconds},
                          {"RETRY_SECONDS", 0, 3600, &settings.retry_seconds},
                          {"DOWNLOAD_DEADLINE_SECONDS", 1, 86400, &settings.download_deadline_seconds},
                          {"MAX_DOWNLOAD_MIB", 1, 65536, &settings.max_download_mib},
                          {"MAX_REFRESH_AGE_DAYS", 1, 365, &settings.max_refresh_age_days}};
  long number = 0;
  for (const Limit& limit : limits) {
    if (key != limit.key) continue;
    if (!parse_number(value, limit.low, limit.high, number)) {
      problem = key + " must be a whole number from " + std::to_string(limit.low) + " to " + std::to_string(limit.high);
      return false;
    }
    *limit.target = static_cast<int>(number);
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

}  // namespace

bool read_refresh_settings(const std::string& path, bool path_given, RefreshSettings& settings, std::string& error) {
  std::ifstream file(path);
  if (!file) {
    if (!path_given && errno == ENOENT) return true;
    error = "cannot read the settings file " + path;
    return false;
  }
  // A key set twice is refused: which of the two lines the sysop meant cannot be known.
  std::map<std::string, int> first_lines;
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    std::string content = trimmed(line);
    if (content.empty() || content[0] == '#') continue;
    std::size_t equals = content.find('=');
    std::string problem = "not a KEY=VALUE line";
    bool taken = false;
    if (equals != std::string::npos) {
      std::string key = trimmed(content.substr(0, equals));
      auto [first, is_first] = first_lines.emplace(key, number);
      if (!is_first) problem = key + " is set again (first on line " + std::to_string(first->second) + ")";
      else taken = apply(settings, key, trimmed(content.substr(equals + 1)), problem);
    }
    if (!taken) {
      error = path + " line " + std::to_string(number) + ": " + problem;
      return false;
    }
  }
  return true;
}

}  // namespace samapi::refresh
