// A release written before the manifest carried licences_dated is dated by the newest
// of its weekly date and the dates of the dailies it lists.
#include "samapi/refresh/release_facts.h"

#include <algorithm>
#include <map>

#include "samapi/refresh/key_value_file.h"

namespace samapi::refresh {

namespace {

// Counts beyond any callbook's read as none, as unreadable ones do, so that the gates'
// percentages (a count times 100) stay within 64 bits.
constexpr std::int64_t MAX_COUNT = 1'000'000'000'000;

std::int64_t count_value(const std::string& text) {
  const std::int64_t value = whole_number_value(text);
  return value > MAX_COUNT ? 0 : value;
}

}  // namespace

std::int32_t iso_date_key(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return 0;
  std::int32_t key = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 4 || i == 7) continue;
    if (text[i] < '0' || text[i] > '9') return 0;
    key = key * 10 + (text[i] - '0');
  }
  return key;
}

std::optional<ReleaseFacts> read_release_facts(const std::string& directory) {
  std::optional<std::map<std::string, std::string>> read = read_key_value_file(directory + "/manifest.txt");
  if (!read || !read->count("version_stamp")) return std::nullopt;
  std::map<std::string, std::string>& manifest = *read;
  ReleaseFacts facts;
  facts.stamp = manifest["version_stamp"];
  facts.records = count_value(manifest["records"]);
  facts.weekly_date = iso_date_key(manifest["uls_weekly_date"]);
  facts.licences_dated = iso_date_key(manifest["licences_dated"]);
  if (facts.licences_dated == 0) {
    facts.licences_dated = facts.weekly_date;
    const std::string& dailies = manifest["dailies_applied"];
    for (std::size_t open = dailies.find('('); open != std::string::npos; open = dailies.find('(', open + 1))
      facts.licences_dated = std::max(facts.licences_dated, iso_date_key(dailies.substr(open + 1, 10)));
  }
  facts.rows_read = count_value(manifest["rows_read"]);
  facts.rows_rejected = count_value(manifest["rows_rejected"]);
  return facts;
}

}  // namespace samapi::refresh
