// Fetches one licence file into the download cache over HTTP or HTTPS (libcurl): the
// server's certificate is always verified, an unchanged file is not fetched again
// (conditional GET from what the cache remembers), a try that fails for a reason that
// may pass is repeated after a wait, no file takes longer than its deadline or grows
// past the largest allowed, and the file replaces the cached one only when it is
// complete and has passed the caller's check.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "samapi/refresh/download_cache.h"
#include "samapi/refresh/refresh_settings.h"

namespace samapi::refresh {

struct DownloadOutcome {
  // refused: the file came whole but failed the check; the cached one stays.
  enum class Result { fetched, unchanged, failed, refused } result = Result::failed;
  std::string message;  // why it failed or was refused
  std::int64_t bytes = 0;
  double seconds = 0;
  int tries = 0;
};

constexpr int DOWNLOAD_TRIES = 3;

// Judges a complete download at path (its temporary name beside the cached file):
// empty when it may replace the cached file, otherwise why not.
using DownloadCheck = std::function<std::string(const std::string& path)>;

// Needs curl_global_init first (see CurlSession). On success entry describes the file
// now at cache_directory/name; a failed or refused download leaves the file and entry
// as they were, but for validators the server could not take, which are forgotten.
DownloadOutcome download_file(const RefreshSettings& settings, const std::string& url,
                              const std::string& cache_directory, const std::string& name, CacheEntry& entry,
                              const DownloadCheck& check);

// libcurl's global set-up for the length of a run.
class CurlSession {
 public:
  CurlSession();
  ~CurlSession();
  CurlSession(const CurlSession&) = delete;
  CurlSession& operator=(const CurlSession&) = delete;
};

}  // namespace samapi::refresh
