// How old a release is, the one age that `samapi status` and `samapi refresh` give it:
// whole UTC days from the newest licence action it holds to now, judged against the
// refresh's MAX_REFRESH_AGE_DAYS.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace samapi::refresh {

struct ReleaseAge {
  std::int32_t licences_dated = 0;  // YYYYMMDD
  long days = 0;                    // negative for licences dated later than today
};

// The age of the release in directory at Unix time now: by its manifest's licence date,
// or, for a release whose manifest has none, by the first date in its stamp line;
// nullopt when it has neither.
std::optional<ReleaseAge> release_age(const std::string& directory, std::int64_t now);

// "licences of 2027-01-04, 9 days old" ("later than today" for a date past today).
std::string age_text(const ReleaseAge& age);

// When the release is older than max_days: "the release "STAMP" holds licences of
// DATE, N days old (more than MAX_REFRESH_AGE_DAYS, M)"; nullopt otherwise.
std::optional<std::string> stale_release_text(const std::string& directory, int max_days, std::int64_t now);

}  // namespace samapi::refresh
