// The record is "key = value" lines, rewritten whole by the one atomic replacement
// path; line ends inside a reason are flattened so that it stays one line.
#include "samapi/refresh/refresh_outcome.h"

#include <ctime>
#include <map>

#include "platform/console.h"
#include "platform/dos_file.h"
#include "samapi/import/uls_date.h"
#include "samapi/refresh/key_value_file.h"
#include "samapi/refresh/release_facts.h"

namespace samapi::refresh {

namespace {

std::string one_line(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

// Whole days from the licence date (YYYYMMDD) to the UTC day of now.
long days_since(std::int32_t date_key, std::int64_t now) {
  std::tm date{};
  date.tm_year = date_key / 10000 - 1900;
  date.tm_mon = date_key / 100 % 100 - 1;
  date.tm_mday = date_key % 100;
  std::time_t start = timegm(&date);
  return static_cast<long>((now - static_cast<std::int64_t>(start)) / 86400);
}

}  // namespace

std::string outcome_path(const std::string& live) {
  std::string path = live;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path + ".last-refresh";
}

std::string utc_time_text(std::int64_t unix_seconds) {
  std::time_t time = static_cast<std::time_t>(unix_seconds);
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
  return text;
}

bool write_refresh_outcome(const std::string& live, const RefreshOutcome& outcome) {
  std::string text = "time = " + std::to_string(outcome.time) + "\nresult = " + one_line(outcome.result) +
                     "\nreason = " + one_line(outcome.reason) + "\nrelease = " + one_line(outcome.release) + "\n";
  return platform::write_file_atomically(outcome_path(live), text);
}

std::optional<RefreshOutcome> read_refresh_outcome(const std::string& live) {
  std::optional<std::map<std::string, std::string>> fields = read_key_value_file(outcome_path(live));
  if (!fields || !fields->count("result")) return std::nullopt;
  return RefreshOutcome{whole_number_value((*fields)["time"]), (*fields)["result"], (*fields)["reason"],
                        (*fields)["release"]};
}

void print_refresh_outcome(const std::string& live) {
  std::optional<RefreshOutcome> outcome = read_refresh_outcome(live);
  if (!outcome) return;
  std::string line = "    last refresh " + utc_time_text(outcome->time) + ": " + outcome->result;
  if (!outcome->reason.empty()) line += ", " + outcome->reason;
  std::optional<ReleaseFacts> facts = read_release_facts(live);
  if (facts && facts->licences_dated != 0) {
    long age = days_since(facts->licences_dated, static_cast<std::int64_t>(std::time(nullptr)));
    line += "; licences of " + import::iso_date(facts->licences_dated) + ", " +
            (age < 0 ? "later than today" : std::to_string(age) + (age == 1 ? " day" : " days") + " old");
  }
  platform::console_write(line + "\n");
}

}  // namespace samapi::refresh
