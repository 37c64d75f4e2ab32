// The outcome of the last refresh of a live release (when, what came of it, and why),
// kept in a small file beside the release directory so that it survives the swap, and
// shown by `samapi status` with the age of the licences in the release. It also keeps
// when a stale release was last reported, so that cron mails it once a day.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace samapi::refresh {

// What came of a refresh: a new release swapped in, nothing newer, a wait for the next
// weekly past a gap in the dailies, a release refused by a gate, or a failure to make
// one. A run records itself interrupted before it starts its work, so that a run that
// never finished (killed, or the machine stopped) is seen as one.
enum class RefreshResult { updated, current, waiting, refused, failed, interrupted };

// The word of a result in the record and in the refresh's last line.
const char* result_name(RefreshResult result);

struct RefreshOutcome {
  std::int64_t time = 0;  // Unix seconds: when the run ended, or for one interrupted when it started
  RefreshResult result = RefreshResult::failed;
  std::string reason;               // one line
  std::string release;              // the live release's stamp after the run; empty for none
  std::int64_t last_success = 0;    // Unix seconds of the last run that succeeded; 0 for none
  std::int64_t stale_reported = 0;  // Unix seconds of the last report of a stale release; 0 for none

  // Updated, or found nothing newer. A run that waits for the next weekly has not
  // brought the release up to date, and one refused, failed or interrupted needs the sysop.
  bool succeeded() const { return result == RefreshResult::updated || result == RefreshResult::current; }
  bool needs_sysop() const {
    return result == RefreshResult::refused || result == RefreshResult::failed || result == RefreshResult::interrupted;
  }
};

// LIVE.last-refresh for the release directory LIVE.
std::string outcome_path(const std::string& live);

// Records the outcome, its last_success taken from it when it succeeded and otherwise
// carried over from the outcome recorded before.
bool write_refresh_outcome(const std::string& live, RefreshOutcome outcome);
std::optional<RefreshOutcome> read_refresh_outcome(const std::string& live);

// "YYYY-MM-DD HH:MM:SS UTC"
std::string utc_time_text(std::int64_t unix_seconds);

// For `samapi status`: an indented line with the last refresh and the release's age, or
// nothing when the release was never refreshed. running: a refresh holds the release's
// download cache now, so a run recorded as interrupted is still under way.
void print_refresh_outcome(const std::string& live, bool running);

// For `samapi status`: what needs the sysop in the refresh of LIVE at Unix time now: a
// last run refused, failed or interrupted (unless running), or a last success more than
// max_age_days old. One line of text each; none when the release was never refreshed.
std::vector<std::string> refresh_problems(const std::string& live, int max_age_days, std::int64_t now, bool running);

}  // namespace samapi::refresh
