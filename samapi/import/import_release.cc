// Reads the weekly ULS files, the Canadian list and the zip information into a licence
// store beside OUT, builds the release from it and swaps it in.
#include "samapi/import/import_release.h"

#include "platform/console.h"
#include "samapi/import/byte_source.h"
#include "samapi/import/canadian_list.h"
#include "samapi/import/release_build.h"
#include "samapi/import/stamp_text.h"
#include "samapi/import/uls_reader.h"
#include "samapi/import/zip_information_csv.h"
#include "samapi/release/release_directory.h"

namespace samapi::import {

bool import_release(const ImportRequest& request, std::string& reason) {
  release::remove_stale_siblings(request.out);
  if (!release::may_replace(request.out, reason)) return false;
  if (!request.release.empty() && !check_stamp_text(request.release, reason)) return false;

  ImportReport report;
  ReleaseFacts facts;
  facts.include_inactive = request.include_inactive;
  std::unique_ptr<SourceFiles> uls = open_source_files(request.uls, reason);
  if (!uls) return false;
  FreshRelease fresh(request.out);
  if (!fresh.create(reason)) return false;
  std::unique_ptr<LicenceStore> store = LicenceStore::create(fresh.store_path(), reason);
  if (!store) return false;
  UlsSet set;
  if (!read_uls_set(*uls, {request.include_inactive, "", false}, report, *store, set, reason)) return false;
  uls.reset();
  facts.weekly_date = set.newest_action;
  if (!request.canada.empty() && !read_canadian_list(request.canada, report, *store, reason)) return false;
  if (!request.zip_info.empty() && !read_zip_information(request.zip_info, report, store->zip_information(), reason))
    return false;

  facts.stamp = request.release;
  if (facts.stamp.empty()) {
    if (facts.weekly_date == 0) {
      reason = "the ULS files have no licence dates to stamp the release with; give --release";
      return false;
    }
    facts.stamp = default_stamp_text(facts.weekly_date, 0);
  }
  common::ReleaseManifest manifest;
  manifest.source_uls = request.uls;
  manifest.source_canada = request.canada;
  manifest.source_zip_information = request.zip_info;
  manifest.include_inactive = request.include_inactive;
  manifest.uls_weekly_date = facts.weekly_date;
  manifest.dailies_applied.emplace();
  add_row_account(report, facts.weekly_date, manifest);

  std::string licence_line;
  if (!build_release(*store, facts, manifest, fresh, licence_line, reason)) return false;
  platform::console_write(report.summary());
  platform::console_write(licence_line);
  platform::console_printf("Release \"%s\" in %s\n", facts.stamp.c_str(), request.out.c_str());
  return true;
}

}  // namespace samapi::import
