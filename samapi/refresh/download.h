// Fetches one licence file into the download cache over HTTP or HTTPS (libcurl): the
// server's certificate is always verified, an unchanged file is not fetched again
// (conditional GET from what the cache remembers), a try that fails for a reason that
// may pass is repeated after a wait, and the file replaces the cached one only when it
// is complete.
#pragma once

#include <cstdint>
#include <string>

#include "samapi/refresh/download_cache.h"
#include "samapi/refresh/refresh_settings.h"

namespace samapi::refresh {

struct DownloadOutcome {
  enum class Result { fetched, unchanged, failed } result = Result::failed;
  std::string message;  // why it failed
  std::int64_t bytes = 0;
  double seconds = 0;
  int tries = 0;
};

constexpr int DOWNLOAD_TRIES = 3;

// Needs curl_global_init first (see CurlSession). On success entry describes the file
// now at cache_directory/name.
DownloadOutcome download_file(const RefreshSettings& settings, const std::string& url,
                              const std::string& cache_directory, const std::string& name, CacheEntry& entry);

// libcurl's global set-up for the length of a run.
class CurlSession {
 public:
  CurlSession();
  ~CurlSession();
  CurlSession(const CurlSession&) = delete;
  CurlSession& operator=(const CurlSession&) = delete;
};

}  // namespace samapi::refresh
