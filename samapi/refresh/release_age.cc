#include "samapi/refresh/release_age.h"

#include "common/civil_date.h"
#include "common/release_manifest_format.h"
#include "common/version_stamp.h"
#include "samapi/release/release_facts.h"

namespace samapi::refresh {

namespace {

// The first YYYY-MM-DD in a stamp ("ULS 2026-12-20"); 0 when it holds none.
std::int32_t stamp_date(const std::string& stamp) {
  for (std::size_t i = 0; i + 10 <= stamp.size(); ++i) {
    const std::int32_t key = common::iso_date_key(stamp.substr(i, 10));
    const int month = key / 100 % 100, day = key % 100;
    if (month >= 1 && month <= 12 && day >= 1 && day <= 31) return key;
  }
  return 0;
}

std::string release_stamp(const std::string& directory) {
  const std::optional<release::ReleaseFacts> facts = release::read_release_facts(directory);
  if (facts) return facts->stamp;
  return common::without_line_end(common::read_stamp_line(directory + "/samdb1.dat").value_or(""));
}

}  // namespace

std::optional<ReleaseAge> release_age(const std::string& directory, std::int64_t now) {
  const std::optional<release::ReleaseFacts> facts = release::read_release_facts(directory);
  ReleaseAge age;
  age.licences_dated =
      facts && facts->licences_dated != 0 ? facts->licences_dated : stamp_date(release_stamp(directory));
  if (age.licences_dated == 0) return std::nullopt;
  const common::CivilDate date{age.licences_dated / 10000, age.licences_dated / 100 % 100, age.licences_dated % 100};
  age.days = static_cast<long>(common::day_of_unix_seconds(now)) - common::day_number(date);
  return age;
}

std::string age_text(const ReleaseAge& age) {
  return "licences of " + common::iso_date(age.licences_dated) + ", " +
         (age.days < 0 ? "later than today" : std::to_string(age.days) + (age.days == 1 ? " day" : " days") + " old");
}

std::optional<std::string> stale_release_text(const std::string& directory, int max_days, std::int64_t now) {
  const std::optional<ReleaseAge> age = release_age(directory, now);
  if (!age || age->days <= max_days) return std::nullopt;
  return "the release \"" + release_stamp(directory) + "\" holds " + age_text(*age) +
         " (more than MAX_REFRESH_AGE_DAYS, " + std::to_string(max_days) + ")";
}

}  // namespace samapi::refresh
