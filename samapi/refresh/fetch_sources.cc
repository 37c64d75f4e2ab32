// Files keep fixed names in the cache whatever their URLs are called, and a file the
// server says is unchanged keeps the date read from it before, so an unchanged weekly
// is neither fetched nor read again.
#include "samapi/refresh/fetch_sources.h"

#include <cstdio>

#include "platform/console.h"
#include "samapi/import/uls_date.h"
#include "samapi/import/uls_reader.h"
#include "samapi/refresh/download.h"
#include "samapi/refresh/download_cache.h"
#include "samapi/refresh/licence_dating.h"
#include "samapi/refresh/refresh_gates.h"

namespace samapi::refresh {

namespace {

std::string daily_url(const std::string& pattern, const char* day) {
  std::string url = pattern;
  for (std::size_t at = url.find("%a"); at != std::string::npos; at = url.find("%a", at + 3)) url.replace(at, 2, day);
  return url;
}

std::string date_text(std::int32_t key) { return key == 0 ? "no licences" : "dated " + import::iso_date(key); }

// Fetches one file and, when it is new or undated, checks and dates it. A new file is
// checked and dated under its temporary name, so that one refused leaves the cached
// file, and what the record says of it, as they were.
bool fetch(const RefreshSettings& settings, DownloadCache& cache, const std::string& url, const std::string& name,
           bool licence_file, Sources& sources, std::string& refusal) {
  CacheEntry& entry = cache[name];
  std::int32_t dated = 0;
  auto check = [&](const std::string& path) {
    std::string problem = check_archive_integrity(path);
    LicenceDating dating;
    if (problem.empty() && licence_file && !date_licence_archive(path, dating, problem)) return problem;
    dated = dating.newest_action;
    return problem;
  };
  DownloadOutcome outcome = download_file(settings, url, settings.cache, name, entry, check);
  sources.seconds += outcome.seconds;
  if (outcome.result == DownloadOutcome::Result::failed) {
    refusal = "cannot download " + name + " from " + url + ": " + outcome.message;
    return false;
  }
  std::string line = name + ": ";
  if (outcome.result == DownloadOutcome::Result::unchanged) {
    line += "unchanged on the server";
  } else {
    sources.bytes_fetched += outcome.bytes;
    char figures[96];
    std::snprintf(figures, sizeof figures, "fetched %lld bytes in %.1f s", static_cast<long long>(outcome.bytes),
                  outcome.seconds);
    line += figures;
    if (outcome.tries > 1) line += " (try " + std::to_string(outcome.tries) + ")";
  }
  // A file refused here is still named with what came of its download, so the refusal
  // shows the step it ended.
  auto refuse = [&] {
    platform::error_printf("samapi refresh: %s\n", line.c_str());
    return false;
  };
  if (outcome.result == DownloadOutcome::Result::refused) {
    refusal = outcome.message;
    return refuse();
  }
  if (outcome.result == DownloadOutcome::Result::fetched) {
    entry.dated = dated;
  } else if (licence_file && (entry.dated == 0 || entry.dated > import::latest_credible_action())) {
    // A cached file never dated, or dated before rows dated in the future were refused,
    // is read again where it is; one that fails now is forgotten and fetched whole next.
    refusal = check(settings.cache + "/" + name);
    if (!refusal.empty()) {
      cache.erase(name);
      return refuse();
    }
    entry.dated = dated;
  }
  if (licence_file) line += ", " + date_text(entry.dated);
  platform::error_printf("samapi refresh: %s\n", line.c_str());
  return true;
}

}  // namespace

bool fetch_sources(const RefreshSettings& settings, Sources& sources, std::string& refusal) {
  DownloadCache cache;
  if (!read_download_cache(settings.cache, cache, refusal)) return false;
  bool ok = fetch(settings, cache, settings.uls_weekly_url, "l_amat.zip", true, sources, refusal);
  sources.weekly = {settings.cache + "/l_amat.zip", ok ? cache["l_amat.zip"].dated : 0};
  for (int weekday = 0; weekday < 7 && ok; ++weekday) {
    const char* day = DAILY_DAYS[weekday];
    const std::string name = std::string("l_am_") + day + ".zip";
    ok = fetch(settings, cache, daily_url(settings.uls_daily_url, day), name, true, sources, refusal);
    if (ok) sources.dailies.push_back({settings.cache + "/" + name, cache[name].dated, weekday});
  }
  if (ok && !settings.ised_url.empty()) {
    ok = fetch(settings, cache, settings.ised_url, "amateur_delim.zip", false, sources, refusal);
    sources.canadian = settings.cache + "/amateur_delim.zip";
  }
  // What was fetched whole stays known even when a later file failed.
  if (!write_download_cache(settings.cache, cache) && ok) {
    refusal = "cannot write the download record in " + settings.cache;
    ok = false;
  }
  return ok;
}

}  // namespace samapi::refresh
