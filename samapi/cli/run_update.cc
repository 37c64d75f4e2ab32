// samapi update: applies FCC daily files to a release built by samapi import. A daily's
// licences replace every earlier row of the same USI (the dailies have no delete rows:
// a licence that is no longer active comes with its new status). A daily is dated by
// the newest last_action_date of its HD rows; one older than the release, or of a date
// already applied, is refused, and nothing changes.
#include <algorithm>
#include <string>

#include "platform/console.h"
#include "samapi/commands.h"
#include "samapi/import/byte_source.h"
#include "samapi/import/carried_store.h"
#include "samapi/import/release_build.h"
#include "samapi/import/release_directory.h"
#include "samapi/import/stamp_text.h"
#include "samapi/import/uls_date.h"
#include "samapi/import/uls_reader.h"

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

  std::string target = stage.empty() ? directory : stage;
  import::FreshRelease fresh(target);
  if (!fresh.create(error)) return fail(error);
  import::ReleaseFacts facts;
  std::unique_ptr<import::LicenceStore> store;
  if (import::carry_store(directory + "/" + import::LICENCE_STORE_NAME, fresh.store_path(), error))
    store = import::LicenceStore::update_in_place(fresh.store_path(), facts, error);
  if (!store) return fail(directory + " holds no release made by samapi import (" + error + ")");
  std::int32_t release_date = facts.weekly_date;
  for (const import::AppliedDaily& applied : facts.dailies) release_date = std::max(release_date, applied.action_date);

  import::ImportReport report;
  std::size_t changed = 0;
  for (const std::string& path : dailies) {
    std::string name = base_name(path);
    std::unique_ptr<import::SourceFiles> files = import::open_source_files(path, error);
    if (!files) return fail(error);
    import::UlsSet set;
    if (!import::read_uls_set(*files, {facts.include_inactive, name + "/", true}, report, *store, set, error))
      return fail(error);
    if (set.counts.usis == 0) {
      platform::console_printf("%s: no licences, no change\n", name.c_str());
      continue;
    }
    if (set.newest_action == 0) return fail(name + ": its HD rows carry no last action date; cannot date it");
    for (const import::AppliedDaily& applied : facts.dailies) {
      if (applied.action_date == set.newest_action)
        return fail(name + " (" + import::iso_date(set.newest_action) + ") was already applied as " + applied.file);
    }
    if (set.newest_action < release_date)
      return fail(name + " (" + import::iso_date(set.newest_action) + ") is older than the release (" +
                  import::iso_date(release_date) + ")");
    if (!store->apply_set(set.counts)) return fail(store->failure());
    platform::console_printf("%s (%s): %lld licences, %lld replaced or withdrawn, %lld kept\n", name.c_str(),
                             import::iso_date(set.newest_action).c_str(), static_cast<long long>(set.counts.usis),
                             static_cast<long long>(set.counts.replaced), static_cast<long long>(set.counts.kept));
    facts.dailies.push_back({set.newest_action, name});
    release_date = set.newest_action;
    ++changed;
  }
  if (changed == 0) {
    platform::console_printf("No change: the release in %s stays \"%s\"\n", directory.c_str(), facts.stamp.c_str());
    return 0;
  }

  std::string previous_stamp = facts.stamp;
  facts.stamp = release.empty() ? import::default_stamp_text(facts.weekly_date, facts.dailies.size()) : release;
  if (!import::check_stamp_text(facts.stamp, error)) return fail(error + "; give one with --release");
  if (facts.stamp == previous_stamp) return fail("the new release needs a stamp other than \"" + previous_stamp + "\"");
  common::ReleaseManifest manifest;
  manifest.uls_weekly_date = facts.weekly_date;
  manifest.dailies_applied = facts.dailies;
  manifest.updated_from = previous_stamp;
  import::add_row_account(report, release_date, manifest);
  std::string licence_line;
  if (!import::build_release(*store, facts, manifest, fresh, licence_line, error)) return fail(error);
  platform::console_write(report.summary());
  platform::console_write(licence_line);
  platform::console_printf("Release \"%s\" in %s\n", facts.stamp.c_str(), target.c_str());
  return 0;
}

}  // namespace samapi
