// A release written before the manifest carried licences_dated is dated by the newest
// of its weekly date and the dates of the dailies it lists.
#include "samapi/release/release_facts.h"

#include <algorithm>

#include "common/release_manifest_format.h"
#include "platform/dos_file.h"

namespace samapi::release {

namespace {

// Counts beyond any callbook's read as none, as unreadable ones do, so that the gates'
// percentages (a count times 100) stay within 64 bits.
constexpr std::int64_t MAX_COUNT = 1'000'000'000'000;

std::int64_t count_value(std::optional<std::int64_t> value) { return !value || *value > MAX_COUNT ? 0 : *value; }

}  // namespace

std::optional<ReleaseFacts> read_release_facts(const std::string& directory) {
  const std::optional<std::string> text =
      platform::read_whole_file(directory + "/manifest.txt", platform::FileMode::read_binary);
  const std::optional<common::ReleaseManifest> manifest = text ? common::decode_release_manifest(*text) : std::nullopt;
  if (!manifest) return std::nullopt;
  ReleaseFacts facts;
  facts.stamp = manifest->version_stamp;
  facts.records = count_value(manifest->records);
  facts.weekly_date = manifest->uls_weekly_date.value_or(0);
  facts.licences_dated = manifest->licences_dated;
  if (facts.licences_dated == 0) {
    facts.licences_dated = facts.weekly_date;
    for (const common::ManifestDaily& daily : manifest->dailies_applied.value_or(std::vector<common::ManifestDaily>()))
      facts.licences_dated = std::max(facts.licences_dated, daily.action_date);
  }
  facts.rows_read = count_value(manifest->rows_read);
  facts.rows_rejected = count_value(manifest->rows_rejected);
  return facts;
}

}  // namespace samapi::release
