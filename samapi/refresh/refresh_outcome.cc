// The record is "key = value" lines, rewritten whole by the one atomic replacement
// path; line ends inside a reason are flattened so that it stays one line.
#include "samapi/refresh/refresh_outcome.h"

#include <cstdio>
#include <map>

#include "common/civil_date.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "samapi/import/uls_date.h"
#include "samapi/refresh/key_value_file.h"
#include "samapi/refresh/release_age.h"

namespace samapi::refresh {

namespace {

std::string one_line(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

constexpr RefreshResult RESULTS[] = {RefreshResult::updated, RefreshResult::current, RefreshResult::waiting,
                                     RefreshResult::refused, RefreshResult::failed,  RefreshResult::interrupted};

std::optional<RefreshResult> result_named(const std::string& name) {
  for (RefreshResult result : RESULTS)
    if (name == result_name(result)) return result;
  return std::nullopt;
}

}  // namespace

const char* result_name(RefreshResult result) {
  switch (result) {
    case RefreshResult::updated: return "updated";
    case RefreshResult::current: return "current";
    case RefreshResult::waiting: return "waiting";
    case RefreshResult::refused: return "refused";
    case RefreshResult::failed: return "failed";
    case RefreshResult::interrupted: return "interrupted";
  }
  return "failed";
}

std::string outcome_path(const std::string& live) {
  std::string path = live;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path + ".last-refresh";
}

std::string utc_time_text(std::int64_t unix_seconds) {
  const common::CivilDate date = common::civil_date(common::day_of_unix_seconds(unix_seconds));
  const int second = common::second_of_day(unix_seconds);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d UTC", date.year, date.month, date.day, second / 3600,
                second / 60 % 60, second % 60);
  return text;
}

bool write_refresh_outcome(const std::string& live, RefreshOutcome outcome) {
  if (outcome.succeeded()) {
    outcome.last_success = outcome.time;
  } else {
    std::optional<RefreshOutcome> before = read_refresh_outcome(live);
    outcome.last_success = before ? before->last_success : 0;
  }
  std::string text = "time = " + std::to_string(outcome.time) + "\nresult = " + result_name(outcome.result) +
                     "\nreason = " + one_line(outcome.reason) + "\nrelease = " + one_line(outcome.release) +
                     "\nlast_success = " + std::to_string(outcome.last_success) +
                     "\nstale_reported = " + std::to_string(outcome.stale_reported) + "\n";
  return platform::write_file_atomically(outcome_path(live), text);
}

std::optional<RefreshOutcome> read_refresh_outcome(const std::string& live) {
  std::optional<std::map<std::string, std::string>> fields = read_key_value_file(outcome_path(live));
  if (!fields) return std::nullopt;
  const std::optional<RefreshResult> result = result_named((*fields)["result"]);
  if (!result) return std::nullopt;
  RefreshOutcome outcome{whole_number_value((*fields)["time"]), *result, (*fields)["reason"], (*fields)["release"]};
  // A record written before last_success was kept knows only its own run.
  outcome.last_success = fields->count("last_success") ? whole_number_value((*fields)["last_success"])
                         : outcome.succeeded()         ? outcome.time
                                                       : 0;
  outcome.stale_reported = whole_number_value((*fields)["stale_reported"]);
  return outcome;
}

void print_refresh_outcome(const std::string& live, bool running) {
  std::optional<RefreshOutcome> outcome = read_refresh_outcome(live);
  if (!outcome) return;
  std::string line;
  if (running && outcome->result == RefreshResult::interrupted) {
    line = "    refresh under way since " + utc_time_text(outcome->time);
  } else {
    line = "    last refresh " + utc_time_text(outcome->time) + ": " + result_name(outcome->result);
    if (!outcome->reason.empty()) line += ", " + outcome->reason;
  }
  const std::optional<ReleaseAge> age = release_age(live, platform::unix_time_now());
  if (age) line += "; " + age_text(*age);
  platform::console_write(line + "\n");
}

std::vector<std::string> refresh_problems(const std::string& live, int max_age_days, std::int64_t now, bool running) {
  std::vector<std::string> problems;
  std::optional<RefreshOutcome> outcome = read_refresh_outcome(live);
  if (!outcome) return problems;
  const bool under_way = running && outcome->result == RefreshResult::interrupted;
  if (outcome->needs_sysop() && !under_way) {
    const char* what = outcome->result == RefreshResult::refused       ? " was refused: "
                       : outcome->result == RefreshResult::interrupted ? " was interrupted: "
                                                                       : " failed: ";
    problems.push_back("the refresh of " + utc_time_text(outcome->time) + what + outcome->reason);
  }
  const std::int64_t age = now - outcome->last_success;
  if (outcome->last_success != 0 && age > static_cast<std::int64_t>(max_age_days) * 86400)
    problems.push_back("the last successful refresh was on " + utc_time_text(outcome->last_success) + ", more than " +
                       std::to_string(max_age_days) + (max_age_days == 1 ? " day" : " days") + " ago");
  return problems;
}

}  // namespace samapi::refresh
