// samapi refresh: reads its arguments and settings, checks the settings alone with
// --check, and otherwise hands the run to samapi/refresh/refresh_run.cc.
#include <vector>

#include "platform/console.h"
#include "platform/dos_file.h"
#include "samapi/commands.h"
#include "samapi/refresh/download.h"
#include "samapi/refresh/refresh_run.h"
#include "samapi/refresh/refresh_settings.h"

namespace samapi {

namespace {

constexpr const char* USAGE =
    "usage: samapi refresh [--settings FILE] [--force] [--verbose] | [--settings FILE] --check\n";

}  // namespace

int run_refresh(const Arguments& args) {
  std::string settings_path = refresh::DEFAULT_SETTINGS_PATH;
  bool path_given = false, force = false, verbose = false, check = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--settings" && i + 1 < args.size()) {
      settings_path = args[++i];
      path_given = true;
    } else if (args[i] == "--force") {
      force = true;
    } else if (args[i] == "--verbose") {
      verbose = true;
    } else if (args[i] == "--check") {
      check = true;
    } else {
      platform::error_write(USAGE);
      return 2;
    }
  }
  if (check && (force || verbose)) {
    platform::error_write(USAGE);
    return 2;
  }
  refresh::RefreshSettings settings;
  std::vector<std::string> problems, changes;
  const bool taken = refresh::read_refresh_settings(settings_path, path_given, settings, problems, changes);
  for (const std::string& problem : problems) platform::error_printf("samapi refresh: %s\n", problem.c_str());
  for (const std::string& change : changes) {
    if (check) platform::console_printf("note: %s\n", change.c_str());
    else if (verbose) platform::error_printf("samapi refresh: note: %s\n", change.c_str());
  }
  if (check) {
    if (!path_given && !platform::path_exists(settings_path))
      platform::console_printf("%s cannot be opened: the defaults hold\n", settings_path.c_str());
    else platform::console_printf("%s: %s\n", settings_path.c_str(), taken ? "all settings taken" : "see above");
    return taken ? 0 : 1;
  }
  if (!taken) return 1;
  const refresh::CurlSession curl_global_setup_for_the_run;
  return refresh::refresh_live_release(std::move(settings), force, verbose);
}

}  // namespace samapi
