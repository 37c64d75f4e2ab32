// Carries a release's licence store into a new release, applies each daily to it in
// turn and builds the new release from it.
#include "samapi/import/apply_dailies.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/console.h"
#include "samapi/engine/callbook_writer.h"
#include "samapi/import/byte_source.h"
#include "samapi/import/carried_store.h"
#include "samapi/import/release_build.h"
#include "samapi/import/stamp_text.h"
#include "samapi/import/uls_date.h"
#include "samapi/import/uls_reader.h"
#include "samapi/release/release_directory.h"
#include "samapi/release/release_file_system.h"

namespace samapi::import {

namespace {

bool failed(std::string& reason, const std::string& why) {
  reason = why;
  return false;
}

std::string base_name(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

// The release whose weekly callbook the new release is a layer over; empty for a
// callbook written whole.
std::string layer_base(const DailiesRequest& request) {
  constexpr std::int64_t LAYER_SHARE_LIMIT = 8;
  if (request.whole) return std::string();
  const std::optional<LayerBase> base = layer_base_of(request.directory);
  if (!base || base->layer_records > base->base_records / LAYER_SHARE_LIMIT) return std::string();
  return request.directory;
}

// Why the release's licence store could not be carried into the new release: a full
// disk is named as one, not taken for a directory that holds no release.
std::string carry_failure(const std::string& directory, const std::string& target, const std::string& why) {
  if (why.find(std::strerror(ENOSPC)) != std::string::npos ||
      why.find(sqlite3_errstr(SQLITE_FULL)) != std::string::npos)
    return "no space left on " + release::mount_point_of(target) + " for the new release of " + directory + " (" + why +
           ")";
  return directory + " holds no release made by samapi import (" + why + ")";
}

}  // namespace

bool apply_dailies(const DailiesRequest& request, std::string& reason) {
  release::remove_stale_siblings(request.stage.empty() ? request.directory : request.stage);
  if (!request.release.empty() && !check_stamp_text(request.release, reason)) return false;

  std::string target = request.stage.empty() ? request.directory : request.stage;
  if (!release::on_same_file_system(target, request.directory))
    return failed(reason, "the stage must be on the release's file system: " + request.stage + " is not on that of " +
                              request.directory);
  FreshRelease fresh(target);
  if (!fresh.create(reason)) return false;
  ReleaseFacts facts;
  std::unique_ptr<LicenceStore> store;
  CarriedStore carried = CarriedStore::layered;
  if (carry_store(request.directory, fresh.path(), carried, reason)) {
    store = carried == CarriedStore::copied
                ? LicenceStore::update_in_place(fresh.store_path(), facts, reason)
                : LicenceStore::update_layer(fresh.store_path(), fresh.path() + "/" + STORE_LAYER_NAME, facts, reason);
  }
  if (!store) return failed(reason, carry_failure(request.directory, target, reason));
  std::int32_t release_date = facts.weekly_date;
  for (const AppliedDaily& applied : facts.dailies) release_date = std::max(release_date, applied.action_date);

  ImportReport report;
  std::size_t changed = 0;
  for (const std::string& path : request.dailies) {
    std::string name = base_name(path);
    std::unique_ptr<SourceFiles> files = open_source_files(path, reason);
    if (!files) return false;
    UlsSet set;
    if (!read_uls_set(*files, {facts.include_inactive, name + "/", true}, report, *store, set, reason)) return false;
    if (set.counts.usis == 0) {
      platform::console_printf("%s: no licences, no change\n", name.c_str());
      continue;
    }
    if (set.newest_action == 0) return failed(reason, name + ": its HD rows carry no last action date; cannot date it");
    for (const AppliedDaily& applied : facts.dailies) {
      if (applied.action_date == set.newest_action)
        return failed(reason, name + " (" + iso_date(set.newest_action) + ") was already applied as " + applied.file);
    }
    if (set.newest_action < release_date)
      return failed(reason, name + " (" + iso_date(set.newest_action) + ") is older than the release (" +
                                iso_date(release_date) + ")");
    if (!store->apply_set(set.counts)) return failed(reason, store->failure());
    platform::console_printf("%s (%s): %lld licences, %lld replaced or withdrawn, %lld kept\n", name.c_str(),
                             iso_date(set.newest_action).c_str(), static_cast<long long>(set.counts.usis),
                             static_cast<long long>(set.counts.replaced), static_cast<long long>(set.counts.kept));
    facts.dailies.push_back({set.newest_action, name});
    release_date = set.newest_action;
    ++changed;
  }
  if (changed == 0) {
    platform::console_printf("No change: the release in %s stays \"%s\"\n", request.directory.c_str(),
                             facts.stamp.c_str());
    return true;
  }

  std::string previous_stamp = facts.stamp;
  facts.stamp = request.release.empty() ? default_stamp_text(facts.weekly_date, facts.dailies.size()) : request.release;
  if (!check_stamp_text(facts.stamp, reason)) return failed(reason, reason + "; give one with --release");
  if (facts.stamp == previous_stamp)
    return failed(reason, "the new release needs a stamp other than \"" + previous_stamp + "\"");
  common::ReleaseManifest manifest;
  manifest.uls_weekly_date = facts.weekly_date;
  manifest.dailies_applied = facts.dailies;
  manifest.updated_from = previous_stamp;
  add_row_account(report, release_date, manifest);
  std::string licence_line;
  if (!build_release(*store, facts, manifest, fresh, licence_line, reason, layer_base(request))) return false;
  platform::console_write(report.summary());
  platform::console_write(licence_line);
  platform::console_printf("Release \"%s\" in %s\n", facts.stamp.c_str(), target.c_str());
  return true;
}

}  // namespace samapi::import
