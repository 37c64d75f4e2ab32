// samapi status: one line per loaded callbook with its id, directory, version stamp,
// record count (asked of the callbook through the multiplex call) and whether the zip
// index in its directory belongs to the release, as the lookup server would judge it
// (or that it does not open); then a "problem:" line for each other thing to mend,
// the refresh of a callbook that samapi refresh keeps among them (its settings give
// how old its last success may be). Exit code 0 when every callbook opens and is
// current, 1 when something is stale, missing or unreadable, 2 when nothing is
// registered.

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/release_manifest_format.h"
#include "common/version_stamp.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_lock.h"
#include "platform/replace_file.h"
#include "samapi/cli/id_option.h"
#include "samapi/commands.h"
#include "samapi/engine/registry.h"
#include "samapi/import/uls_date.h"
#include "samapi/import/uls_reader.h"
#include "samapi/import/zip_index_state.h"
#include "samapi/multiplex/multiplex.h"
#include "samapi/multiplex/samapi_client.h"
#include "samapi/refresh/refresh_outcome.h"
#include "samapi/refresh/refresh_settings.h"
#include "samapi/refresh/release_age.h"
#include "samapi/release/release_directory.h"
#include "samapi/release/release_facts.h"

namespace samapi {

namespace {

bool same_directory(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

// Directories DIR.new-* beside a release that nobody holds any more: an import holds a
// lock on the one it builds, and a lookup turn or the remover on a replaced release.
std::vector<std::string> leftover_builds(const std::string& directory) {
  std::vector<std::string> leftovers;
  // Named in full: clang-format takes a statement that starts with "import" for a module import.
  samapi::release::for_each_unheld_sibling(directory,
                                           [&](const std::string& sibling) { leftovers.push_back(sibling); });
  return leftovers;
}

// The disk a file or what is in a directory takes, as du counts it, in the unit that
// reads best.
std::string disk_use_text(const std::string& path) {
  std::uintmax_t bytes = 0;
  struct stat own {};
  if (lstat(path.c_str(), &own) == 0 && !S_ISDIR(own.st_mode)) bytes = static_cast<std::uintmax_t>(own.st_blocks) * 512;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    struct stat status {};
    if (lstat(it->path().c_str(), &status) == 0) bytes += static_cast<std::uintmax_t>(status.st_blocks) * 512;
  }
  const char* units[] = {"bytes", "KB", "MB", "GB", "TB"};
  double size = static_cast<double>(bytes);
  std::size_t unit = 0;
  while (size >= 1000 && unit + 1 < std::size(units)) {
    size /= 1000;
    ++unit;
  }
  char text[32];
  if (unit == 0) std::snprintf(text, sizeof text, "%ju bytes", bytes);
  else std::snprintf(text, sizeof text, size < 10 ? "%.1f %s" : "%.0f %s", size, units[unit]);
  return text;
}

// A refresh that was killed leaves its stage (LIVE.stage), the build under way in it
// (LIVE.stage.new-*) and a download cut short (CACHE/FILE.new-*); a killed import or
// update its DIR.new-*. Each with what made it.
std::vector<std::pair<std::string, const char*>> leftovers(const std::string& directory, bool refreshed,
                                                           const std::string& cache, bool refresh_running) {
  std::vector<std::pair<std::string, const char*>> found;
  for (const std::string& build : leftover_builds(directory)) found.emplace_back(build, "an import or update");
  if (!refreshed) return found;
  const std::string stage = directory + ".stage";
  if (!refresh_running && samapi::release::is_directory(stage)) found.emplace_back(stage, "a refresh");
  for (const std::string& build : leftover_builds(stage)) found.emplace_back(build, "a refresh");
  // A download cut short by the kill: its temporary file in the cache.
  platform::for_each_stale_replacement(cache, "",
                                       [&](const std::string& file) { found.emplace_back(file, "a refresh"); });
  return found;
}

// Prints the callbook's line and its problems; the number of problems. refreshed: the
// settings' refresh keeps this directory, and refresh_running: a run of it is under way.
int report_callbook(std::uint16_t id, const std::string& directory, const refresh::RefreshSettings& settings,
                    bool refreshed, bool refresh_running) {
  int problems = 0;
  const std::int64_t now = platform::unix_time_now();
  if (!samapi::multiplex_presence(id)) {
    platform::console_printf("%u %s does not open\n", id, directory.c_str());
    refresh::print_refresh_outcome(directory, refresh_running);
    ++problems;
  } else {
    const common::SamapiRequest request = common::make_record_count_request();
    std::uint8_t reply[common::SAMAPI_SHORT_REPLY_SIZE] = {};
    samapi::multiplex_request(id, request.bytes.data(), request.bytes.size(), reply, sizeof reply);
    const std::optional<std::string> stamp = common::read_stamp_line(directory + "/samdb1.dat");
    const std::string stamp_text = common::without_line_end(stamp.value_or(""));
    const char* zip_state = import::zip_index_state(directory, stamp);
    platform::console_printf("%u %s %s %d records, %s\n", id, directory.c_str(), stamp_text.c_str(),
                             static_cast<int>(common::decode_reply_count(reply)), zip_state);
    refresh::print_refresh_outcome(directory, refresh_running);
    // The line itself names a zip index that is missing or of another release.
    if (std::string(zip_state) != "zip index current") ++problems;
    const std::optional<std::string> stale = refresh::stale_release_text(directory, settings.max_refresh_age_days, now);
    if (stale) {
      platform::console_printf("problem: id %u: %s\n", id, stale->c_str());
      ++problems;
    }
    const std::optional<release::ReleaseFacts> facts = release::read_release_facts(directory);
    if (facts && facts->licences_dated > import::latest_credible_action()) {
      platform::console_printf("problem: id %u: the release \"%s\" holds licences dated %s, later than today\n", id,
                               stamp_text.c_str(), import::iso_date(facts->licences_dated).c_str());
      ++problems;
    }
  }
  for (const std::string& problem :
       refresh::refresh_problems(directory, settings.max_refresh_age_days, now, refresh_running)) {
    platform::console_printf("problem: id %u: %s\n", id, problem.c_str());
    ++problems;
  }
  for (const auto& [leftover, maker] : leftovers(directory, refreshed, settings.cache, refresh_running)) {
    platform::console_printf("problem: id %u: %s (%s) is left over from %s that did not finish; remove it\n", id,
                             leftover.c_str(), disk_use_text(leftover).c_str(), maker);
    ++problems;
  }
  return problems;
}

}  // namespace

int run_status(const Arguments& args) {
  std::string settings_path = refresh::DEFAULT_SETTINGS_PATH;
  bool path_given = false;
  if (args.size() == 2 && args[0] == "--settings") {
    settings_path = args[1];
    path_given = true;
  } else if (!args.empty()) {
    platform::error_write("usage: samapi status [--settings FILE]\n");
    return EXIT_FAILURE_OR_USAGE;
  }
  int problems = 0;
  refresh::RefreshSettings settings;
  std::string settings_error;
  // The callbooks are still worth listing; their refresh is judged by the defaults.
  if (!refresh::read_refresh_settings(settings_path, path_given, settings, settings_error)) {
    settings = refresh::RefreshSettings{};
    platform::console_printf("problem: %s\n", settings_error.c_str());
    ++problems;
  }
  const RegistryContents registry = read_registry_lines();
  // A run of the refresh holds its cache's lock; its stage is no leftover then.
  const bool refresh_running = platform::FileLock::held_exclusively_elsewhere(settings.cache + "/.refresh.lock");
  for (const auto& [id, directory] : registry.entries) {
    const bool refreshed = same_directory(directory, settings.live);
    problems += report_callbook(id, directory, settings, refreshed, refreshed && refresh_running);
  }
  for (int line : registry.unparsed_lines) {
    platform::console_printf("problem: %s line %d is no \"ID DIRECTORY\" line (ID 1 to 254)\n",
                             registry_read_path().c_str(), line);
    ++problems;
  }
  if (registry.entries.empty()) {
    platform::console_write("no callbook loaded\n");
    return EXIT_FAILURE_OR_USAGE;
  }
  return problems == 0 ? EXIT_DONE : EXIT_NOT_FOUND;
}

}  // namespace samapi
