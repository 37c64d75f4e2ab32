// The settings of `samapi refresh`: where the live release and the download cache are,
// where the licence files come from, and the limits a new release must meet. Read from
// a file of KEY=VALUE lines with '#' comments, in the suite's one settings grammar,
// never through a shell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/multiplex_id.h"

namespace samapi::refresh {

constexpr const char* DEFAULT_SETTINGS_PATH = "/etc/brevix/refresh.conf";

struct RefreshSettings {
  std::string live = "/var/lib/brevix/sam";
  std::uint16_t id = common::SAMAPI_DEFAULT_ID;
  std::string cache = "/var/cache/brevix";
  std::string uls_weekly_url = "https://data.fcc.gov/download/pub/uls/complete/l_amat.zip";
  std::string uls_daily_url = "https://data.fcc.gov/download/pub/uls/daily/l_am_%a.zip";  // %a: mon ... sun
  std::string ised_url = "https://apc-cap.ic.gc.ca/datafiles/amateur_delim.zip";          // empty: none
  int min_kept_percent = 90;
  int max_rejected_percent = 1;
  std::string ca_file;       // empty: the system's certificate authorities
  int timeout_seconds = 60;  // to connect, and the longest stall of a transfer
  int retry_seconds = 30;    // the wait before the second try; doubled before the third
  // The longest one file's download may take, its tries and waits included.
  int download_deadline_seconds = 3600;
  int max_download_mib = 1024;  // the largest file taken (the FCC's weekly is about 150 MB)
  // `samapi status` reports a live release whose last successful refresh is older:
  // a weekly cadence and a day.
  int max_refresh_age_days = 8;
  std::string user_agent;  // empty: samapi-refresh/ and the suite's version

  bool operator==(const RefreshSettings&) const = default;
};

// Reads the settings file over the defaults. A missing file at the default path leaves
// the defaults; any other missing file, a line that is no KEY=VALUE assignment (blanks
// around the '=' among them, which earlier versions allowed), an unknown key, a key set
// twice or a bad value is a problem naming the file and line: every one is listed, and
// false returned when there is any. A value written with quotes or followed by a comment,
// which earlier versions took as part of it, is read as the grammar says and listed
// among changes.
bool read_refresh_settings(const std::string& path, bool path_given, RefreshSettings& settings,
                           std::vector<std::string>& problems, std::vector<std::string>& changes);

// The same, error the first problem.
bool read_refresh_settings(const std::string& path, bool path_given, RefreshSettings& settings, std::string& error);

}  // namespace samapi::refresh
