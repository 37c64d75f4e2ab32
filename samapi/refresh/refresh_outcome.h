// The outcome of the last refresh of a live release (when, what came of it, and why),
// kept in a small file beside the release directory so that it survives the swap, and
// shown by `samapi status` with the age of the licences in the release.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace samapi::refresh {

struct RefreshOutcome {
  std::int64_t time = 0;  // Unix seconds
  std::string result;     // "updated", "current", "refused" or "failed"
  std::string reason;     // one line
  std::string release;    // the live release's stamp after the run; empty for none
};

// LIVE.last-refresh for the release directory LIVE.
std::string outcome_path(const std::string& live);

bool write_refresh_outcome(const std::string& live, const RefreshOutcome& outcome);
std::optional<RefreshOutcome> read_refresh_outcome(const std::string& live);

// "YYYY-MM-DD HH:MM:SS UTC"
std::string utc_time_text(std::int64_t unix_seconds);

// For `samapi status`: an indented line with the last refresh and the release's age, or
// nothing when the release was never refreshed.
void print_refresh_outcome(const std::string& live);

}  // namespace samapi::refresh
