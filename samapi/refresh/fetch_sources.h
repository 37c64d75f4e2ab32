// The first step of a refresh: brings the download cache up to date with the weekly
// file, the seven dailies and the Canadian list, checks each new archive's integrity,
// and dates the licence files, printing one line per file.
#pragma once

#include <string>
#include <vector>

#include "samapi/refresh/refresh_plan.h"
#include "samapi/refresh/refresh_settings.h"

namespace samapi::refresh {

struct Sources {
  DatedFile weekly;
  std::vector<DatedFile> dailies;
  std::string canadian;  // empty when ISED_URL is empty
  std::int64_t bytes_fetched = 0;
  double seconds = 0;  // spent downloading
};

// The name a daily's file has in the cache: l_am_mon.zip ..., from Sunday, in the order
// DatedFile::weekday counts the days.
constexpr const char* DAILY_DAYS[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};

// False with the reason when a file could not be fetched whole or fails its check, or
// the download record cannot be read; the files already in the cache stay as they were.
bool fetch_sources(const RefreshSettings& settings, Sources& sources, std::string& refusal);

}  // namespace samapi::refresh
