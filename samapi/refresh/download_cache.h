// What the refresh remembers about each file in its download cache: the URL it came
// from, the server's ETag and Last-Modified for the next conditional request, its
// size, and once read, the licence date it holds. Kept in CACHE/downloads.txt.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace samapi::refresh {

struct CacheEntry {
  std::string url;
  std::string etag;           // as the server sent it, quotes included
  std::string last_modified;  // the HTTP date text
  std::int64_t size = 0;
  std::int32_t dated = 0;  // YYYYMMDD of the newest licence action in it; 0 until read
};

using DownloadCache = std::map<std::string, CacheEntry>;  // by file name in CACHE

// An unreadable or missing record reads as empty: every file is then fetched whole.
DownloadCache read_download_cache(const std::string& cache_directory);

bool write_download_cache(const std::string& cache_directory, const DownloadCache& cache);

}  // namespace samapi::refresh
