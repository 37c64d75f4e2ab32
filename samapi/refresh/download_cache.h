// What the refresh remembers about each file in its download cache: the URL it came
// from, the server's ETag and Last-Modified for the next conditional request, its
// size, and once read, the licence date it holds. Kept in CACHE/downloads.txt.
#pragma once

#include <cstddef>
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

  bool operator==(const CacheEntry&) const = default;
};

using DownloadCache = std::map<std::string, CacheEntry>;  // by file name in CACHE

// A validator sent back longer than this could pass a server's header limit (commonly
// 8 KiB) and have every later request refused; none so long is kept.
constexpr std::size_t LONGEST_VALIDATOR = 1024;

// The validator as it may be kept: itself, or empty when it is too long.
std::string usable_validator(const std::string& value);

// A missing record reads as empty, and a line it cannot use is passed over: those files
// are then fetched whole. False, with the reason, when something other than a regular
// file (a FIFO, a link) stands at the record's place or it cannot be read.
bool read_download_cache(const std::string& cache_directory, DownloadCache& cache, std::string& problem);

bool write_download_cache(const std::string& cache_directory, const DownloadCache& cache);

}  // namespace samapi::refresh
