// Fuzz target: the reader of the refresh's download record (CACHE/downloads.txt) over a
// hostile file: what it takes holds no validator too long to send back, and written
// again, reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"
#include "samapi/refresh/download_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::write_scratch_file("downloads.txt", data, size);
  fuzz::run_guarded([] {
    samapi::refresh::DownloadCache cache;
    std::string problem;
    if (!samapi::refresh::read_download_cache(fuzz::scratch_directory(), cache, problem)) std::abort();
    for (const auto& [name, entry] : cache) {
      if (entry.etag.size() > samapi::refresh::LONGEST_VALIDATOR ||
          entry.last_modified.size() > samapi::refresh::LONGEST_VALIDATOR)
        std::abort();
    }
    const std::string again = fuzz::scratch_path("again");
    std::filesystem::create_directories(again);
    samapi::refresh::DownloadCache reread;
    if (!samapi::refresh::write_download_cache(again, cache) ||
        !samapi::refresh::read_download_cache(again, reread, problem) || reread != cache)
      std::abort();
  });
  return 0;
}
