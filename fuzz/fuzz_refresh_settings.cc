// Fuzz target: the reader of samapi refresh's refresh.conf over a hostile file: a file
// it takes gives values within the bounds the refresh relies on, and one it refuses is
// refused with the file and line named.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "samapi/refresh/refresh_settings.h"

namespace {

bool within(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::write_scratch_file("refresh.conf", data, size);
  fuzz::run_guarded([] {
    const std::string path = fuzz::scratch_path("refresh.conf");
    samapi::refresh::RefreshSettings settings;
    std::string error;
    if (!samapi::refresh::read_refresh_settings(path, true, settings, error)) {
      if (error.rfind(path + " line ", 0) != 0) std::abort();
      return;
    }
    if (settings.live.empty() || settings.live[0] != '/' || settings.cache.empty()) std::abort();
    if (settings.uls_weekly_url.empty() || settings.uls_daily_url.find("%a") == std::string::npos) std::abort();
    if (settings.id < 1 || settings.id > 254) std::abort();
    if (!within(settings.min_kept_percent, 0, 100) || !within(settings.max_rejected_percent, 0, 100)) std::abort();
    if (!within(settings.timeout_seconds, 1, 3600) || !within(settings.retry_seconds, 0, 3600)) std::abort();
    if (!within(settings.download_deadline_seconds, 1, 86400) || !within(settings.max_download_mib, 1, 65536))
      std::abort();
    if (!within(settings.max_refresh_age_days, 1, 365)) std::abort();
  });
  return 0;
}
