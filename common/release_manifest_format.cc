// The one writer and the one reader of manifest.txt.
#include "common/release_manifest_format.h"

#include <cstdio>
#include <map>

namespace common {

namespace {

std::int64_t whole_number(std::string_view text) {
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9' || value > (INT64_MAX - 9) / 10) return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string daily_list(const std::vector<ManifestDaily>& dailies) {
  if (dailies.empty()) return "none";
  std::string text;
  for (const ManifestDaily& daily : dailies)
    text += (text.empty() ? "" : ", ") + daily.file + " (" + iso_date(daily.action_date) + ")";
  return text;
}

// Each entry is "FILE (YYYY-MM-DD)"; an entry that is not passes without a date.
std::vector<ManifestDaily> parse_daily_list(std::string_view text) {
  std::vector<ManifestDaily> dailies;
  if (text == "none") return dailies;
  while (!text.empty()) {
    const std::size_t close = text.find(')');
    std::string_view entry = text.substr(0, close);
    ManifestDaily daily;
    const std::size_t open = entry.rfind(" (");
    if (close != std::string_view::npos && open != std::string_view::npos) {
      daily.file = std::string(entry.substr(0, open));
      daily.action_date = iso_date_key(entry.substr(open + 2));
    } else {
      daily.file = std::string(entry);
    }
    dailies.push_back(daily);
    if (close == std::string_view::npos) break;
    text.remove_prefix(close + 1);
    if (text.substr(0, 2) == ", ") text.remove_prefix(2);
  }
  return dailies;
}

}  // namespace

std::string iso_date(std::int32_t key) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", key / 10000 % 10000, key / 100 % 100, key % 100);
  return text;
}

std::int32_t iso_date_key(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return 0;
  std::int32_t key = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 4 || i == 7) continue;
    if (text[i] < '0' || text[i] > '9') return 0;
    key = key * 10 + (text[i] - '0');
  }
  return key;
}

std::string encode_release_manifest(const ReleaseManifest& manifest) {
  // A map keeps the lines in the order of their keys, as every manifest has had them.
  std::map<std::string, std::string> lines = {{"built", manifest.built},
                                              {"records", std::to_string(manifest.records)},
                                              {"version_stamp", manifest.version_stamp}};
  auto text_line = [&lines](const char* key, const std::string& value) {
    if (!value.empty()) lines[key] = value;
  };
  auto number_line = [&lines](const char* key, const std::optional<std::int64_t>& value) {
    if (value) lines[key] = std::to_string(*value);
  };
  text_line("source_uls", manifest.source_uls);
  text_line("source_canada", manifest.source_canada);
  text_line("source_zip_information", manifest.source_zip_information);
  text_line("updated_from", manifest.updated_from);
  if (manifest.include_inactive) lines["include_inactive"] = "yes";
  if (manifest.uls_weekly_date) lines["uls_weekly_date"] = iso_date(*manifest.uls_weekly_date);
  if (manifest.dailies_applied) lines["dailies_applied"] = daily_list(*manifest.dailies_applied);
  if (manifest.licences_dated != 0) lines["licences_dated"] = iso_date(manifest.licences_dated);
  number_line("rows_read", manifest.rows_read);
  number_line("rows_rejected", manifest.rows_rejected);
  number_line("uls_licences_written", manifest.uls_licences_written);
  number_line("canadian_stations", manifest.canadian_stations);
  std::string text;
  for (const auto& [key, value] : lines) text += key + " = " + value + "\n";
  return text;
}

std::optional<ReleaseManifest> decode_release_manifest(std::string_view text) {
  std::map<std::string, std::string, std::less<>> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    const std::size_t equals = line.find(" = ");
    if (equals != std::string_view::npos) lines[std::string(line.substr(0, equals))] = line.substr(equals + 3);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  auto found = [&lines](const char* key) -> const std::string* {
    auto at = lines.find(key);
    return at == lines.end() ? nullptr : &at->second;
  };
  auto text_of = [&found](const char* key) { return found(key) ? *found(key) : std::string(); };
  auto number_of = [&found](const char* key) -> std::optional<std::int64_t> {
    if (!found(key)) return std::nullopt;
    return whole_number(*found(key));
  };
  if (!found("version_stamp")) return std::nullopt;
  ReleaseManifest manifest;
  manifest.version_stamp = text_of("version_stamp");
  manifest.records = number_of("records").value_or(0);
  manifest.built = text_of("built");
  manifest.source_uls = text_of("source_uls");
  manifest.source_canada = text_of("source_canada");
  manifest.source_zip_information = text_of("source_zip_information");
  manifest.include_inactive = text_of("include_inactive") == "yes";
  if (found("uls_weekly_date")) manifest.uls_weekly_date = iso_date_key(*found("uls_weekly_date"));
  if (found("dailies_applied")) manifest.dailies_applied = parse_daily_list(*found("dailies_applied"));
  manifest.updated_from = text_of("updated_from");
  manifest.rows_read = number_of("rows_read");
  manifest.rows_rejected = number_of("rows_rejected");
  manifest.licences_dated = iso_date_key(text_of("licences_dated"));
  manifest.uls_licences_written = number_of("uls_licences_written");
  manifest.canadian_stations = number_of("canadian_stations");
  return manifest;
}

}  // namespace common
