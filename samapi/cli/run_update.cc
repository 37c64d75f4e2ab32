// samapi update: applies FCC daily files to a release built by samapi import. A daily's
// licences replace every earlier row of the same USI (the dailies have no delete rows:
// a licence that is no longer active comes with its new status). A daily is dated by
// the newest last_action_date of its HD rows; one older than the release, or of a date
// already applied, is refused, and nothing changes.
#include <algorithm>
#include <string>
#include <unordered_set>

#include "platform/console.h"
#include "samapi/commands.h"
#include "samapi/import/byte_source.h"
#include "samapi/import/release_build.h"
#include "samapi/import/uls_date.h"
#include "samapi/import/uls_reader.h"
#include "samapi/import/release_directory.h"
#include "samapi/import/stamp_text.h"

namespace samapi {

namespace {

constexpr const char* USAGE = "usage: samapi update [--stage STAGE] [--release STAMP] DIR l_am_XXX.zip ...\n";

int fail(const std::string& message) {
  platform::error_printf("samapi update: %s\n", message.c_str());
  return 1;
}

std::string base_name(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

}  // namespace

int run_update(const Arguments& args) {
  std::string stage, release, directory;
  std::vector<std::string> dailies;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "--stage" || args[i] == "--release") && i + 1 < args.size()) {
      (args[i] == "--stage" ? stage : release) = args[i + 1];
      ++i;
    } else if (args[i].starts_with("--")) {
      platform::error_write(USAGE);
      return 2;
    } else if (directory.empty()) {
      directory = args[i];
    } else {
      dailies.push_back(args[i]);
    }
  }
  if (directory.empty() || dailies.empty()) {
    platform::error_write(USAGE);
    return 2;
  }
  import::remove_stale_siblings(stage.empty() ? directory : stage);
  std::string error;
  if (!release.empty() && !import::check_stamp_text(release, error)) return fail(error);

  import::LicenceStore store;
  if (!import::read_licence_store(directory + "/" + import::LICENCE_STORE_NAME, store, error))
    return fail(directory + " holds no release made by samapi import (" + error + ")");
  std::int32_t release_date = store.weekly_date;
  for (const import::AppliedDaily& applied : store.dailies) release_date = std::max(release_date, applied.action_date);

  import::ImportReport report;
  std::size_t changed = 0;
  for (const std::string& path : dailies) {
    std::string name = base_name(path);
    std::unique_ptr<import::SourceFiles> files = import::open_source_files(path, error);
    if (!files) return fail(error);
    import::UlsSet set;
    if (!import::read_uls_set(*files, {store.include_inactive, name + "/"}, report, set, error)) return fail(error);
    if (set.all_usis.empty()) {
      platform::console_printf("%s: no licences, no change\n", name.c_str());
      continue;
    }
    if (set.newest_action == 0) return fail(name + ": its HD rows carry no last action date; cannot date it");
    for (const import::AppliedDaily& applied : store.dailies) {
      if (applied.action_date == set.newest_action)
        return fail(name + " (" + import::iso_date(set.newest_action) + ") was already applied as " + applied.file);
    }
    if (set.newest_action < release_date)
      return fail(name + " (" + import::iso_date(set.newest_action) + ") is older than the release (" +
                  import::iso_date(release_date) + ")");
    std::unordered_set<std::uint32_t> replaced(set.all_usis.begin(), set.all_usis.end());
    std::size_t before = store.licences.size();
    std::erase_if(store.licences, [&](const import::Licence& l) { return replaced.count(l.usi) != 0; });
    platform::console_printf("%s (%s): %zu licences, %zu replaced or withdrawn, %zu kept\n", name.c_str(),
                             import::iso_date(set.newest_action).c_str(), set.all_usis.size(),
                             before - store.licences.size(), set.licences.size());
    for (import::Licence& licence : set.licences) store.licences.push_back(std::move(licence));
    store.dailies.push_back({set.newest_action, name});
    release_date = set.newest_action;
    ++changed;
  }
  if (changed == 0) {
    platform::console_printf("No change: the release in %s stays \"%s\"\n", directory.c_str(), store.stamp.c_str());
    return 0;
  }

  std::string previous_stamp = store.stamp;
  store.stamp = release.empty() ? import::default_stamp_text(store.weekly_date, store.dailies.size()) : release;
  if (!import::check_stamp_text(store.stamp, error)) return fail(error + "; give one with --release");
  if (store.stamp == previous_stamp) return fail("the new release needs a stamp other than \"" + previous_stamp + "\"");
  std::string applied_names;
  for (const import::AppliedDaily& applied : store.dailies)
    applied_names += (applied_names.empty() ? "" : ", ") + applied.file + " (" + import::iso_date(applied.action_date) + ")";
  std::map<std::string, std::string> manifest = {{"uls_weekly_date", import::iso_date(store.weekly_date)},
                                                 {"dailies_applied", applied_names},
                                                 {"updated_from", previous_stamp}};
  import::add_row_account(report, release_date, manifest);
  std::string target = stage.empty() ? directory : stage;
  std::string licence_line;
  if (!import::build_release(store, manifest, target, licence_line, error)) return fail(error);
  platform::console_write(report.summary());
  platform::console_write(licence_line);
  platform::console_printf("Release \"%s\" in %s\n", store.stamp.c_str(), target.c_str());
  return 0;
}

}  // namespace samapi
