// samapi status: one line per loaded callbook with its id, directory, version stamp,
// record count (asked of the callbook through the multiplex call) and whether the zip
// index in its directory belongs to the release, as the lookup server would judge it
// (or that it does not open); then a "problem:" line for each other thing to mend,
// the refresh of a callbook that samapi refresh keeps among them (its settings give
// how old its last success may be). Exit code 0 when every callbook opens and is
// current, 1 when something is stale, missing or unreadable, 2 when nothing is
// registered.

#include <optional>
#include <string>
#include <vector>

#include "common/release_manifest_format.h"
#include "common/version_stamp.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "samapi/cli/id_option.h"
#include "samapi/commands.h"
#include "samapi/engine/registry.h"
#include "samapi/generate/civil_date.h"
#include "samapi/import/uls_date.h"
#include "samapi/import/uls_reader.h"
#include "samapi/import/zip_index_state.h"
#include "samapi/multiplex/multiplex.h"
#include "samapi/multiplex/samapi_client.h"
#include "samapi/refresh/refresh_outcome.h"
#include "samapi/refresh/refresh_settings.h"
#include "samapi/release/release_directory.h"
#include "samapi/release/release_facts.h"

namespace samapi {

namespace {

// The weekly licence files come out every week: a release older than two of those
// weeks means the refresh has stopped.
constexpr int STALE_RELEASE_DAYS = 14;

// The first YYYY-MM-DD in a stamp, as import writes it ("ULS 2026-12-20"), as a day
// number; nullopt when the stamp holds no such date.
std::optional<std::int64_t> stamp_date(const std::string& stamp) {
  for (std::size_t i = 0; i + 10 <= stamp.size(); ++i) {
    const CivilDate date = import::date_from_key(common::iso_date_key(stamp.substr(i, 10)));
    if (date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31) {
      return generate::day_number({date.year, date.month, date.day});
    }
  }
  return std::nullopt;
}

std::int64_t today() {
  const platform::LocalTime now = platform::local_time_now();
  return generate::day_number({now.year, now.month, now.day});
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

// Prints the callbook's line and its problems; the number of problems.
int report_callbook(std::uint16_t id, const std::string& directory, const refresh::RefreshSettings& settings) {
  int problems = 0;
  if (!samapi::multiplex_presence(id)) {
    platform::console_printf("%u %s does not open\n", id, directory.c_str());
    refresh::print_refresh_outcome(directory);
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
    refresh::print_refresh_outcome(directory);
    // The line itself names a zip index that is missing or of another release.
    if (std::string(zip_state) != "zip index current") ++problems;
    const std::optional<std::int64_t> released = stamp_date(stamp_text);
    if (released && today() - *released > STALE_RELEASE_DAYS) {
      platform::console_printf("problem: id %u: the release \"%s\" is %lld days old (more than %d)\n", id,
                               stamp_text.c_str(), static_cast<long long>(today() - *released), STALE_RELEASE_DAYS);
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
       refresh::refresh_problems(directory, settings.max_refresh_age_days, platform::unix_time_now())) {
    platform::console_printf("problem: id %u: %s\n", id, problem.c_str());
    ++problems;
  }
  for (const std::string& leftover : leftover_builds(directory)) {
    platform::console_printf("problem: id %u: %s is left over from an import that did not finish; remove it\n", id,
                             leftover.c_str());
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
  for (const auto& [id, directory] : registry.entries) problems += report_callbook(id, directory, settings);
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
