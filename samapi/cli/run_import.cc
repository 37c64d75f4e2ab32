// samapi import: a complete SAM data directory from the weekly ULS files, optionally
// the Canadian list and a zip information file, swapped in for OUT when complete.
#include <string>

#include "platform/console.h"
#include "samapi/commands.h"
#include "samapi/import/byte_source.h"
#include "samapi/import/canadian_list.h"
#include "samapi/import/release_build.h"
#include "samapi/import/release_directory.h"
#include "samapi/import/stamp_text.h"
#include "samapi/import/uls_date.h"
#include "samapi/import/uls_reader.h"
#include "samapi/import/zip_information_csv.h"

namespace samapi {

namespace {

constexpr const char* USAGE =
    "usage: samapi import --uls DIR|l_amat.zip [--canada amateur_delim.zip|.txt] [--zip-info CSV]\n"
    "                     [--include-inactive] [--release STAMP] OUT\n";

struct ImportOptions {
  std::string uls, canada, zip_info, release, out;
  bool include_inactive = false;
};

bool parse_options(const Arguments& args, ImportOptions& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string* value = arg == "--uls"        ? &options.uls
                         : arg == "--canada"   ? &options.canada
                         : arg == "--zip-info" ? &options.zip_info
                         : arg == "--release"  ? &options.release
                                               : nullptr;
    if (value != nullptr) {
      if (i + 1 == args.size()) return false;
      *value = args[++i];
    } else if (arg == "--include-inactive") {
      options.include_inactive = true;
    } else if (!arg.starts_with("--") && options.out.empty()) {
      options.out = arg;
    } else {
      return false;
    }
  }
  return !options.uls.empty() && !options.out.empty();
}

int fail(const std::string& message) {
  platform::error_printf("samapi import: %s\n", message.c_str());
  return 1;
}

}  // namespace

int run_import(const Arguments& args) {
  ImportOptions options;
  if (!parse_options(args, options)) {
    platform::error_write(USAGE);
    return 2;
  }
  import::remove_stale_siblings(options.out);
  std::string error;
  if (!import::may_replace(options.out, error)) return fail(error);
  if (!options.release.empty() && !import::check_stamp_text(options.release, error)) return fail(error);

  import::ImportReport report;
  import::ReleaseFacts facts;
  facts.include_inactive = options.include_inactive;
  std::unique_ptr<import::SourceFiles> uls = import::open_source_files(options.uls, error);
  if (!uls) return fail(error);
  import::FreshRelease fresh(options.out);
  if (!fresh.create(error)) return fail(error);
  std::unique_ptr<import::LicenceStore> store = import::LicenceStore::create(fresh.store_path(), error);
  if (!store) return fail(error);
  import::UlsSet set;
  if (!import::read_uls_set(*uls, {options.include_inactive, "", false}, report, *store, set, error))
    return fail(error);
  uls.reset();
  facts.weekly_date = set.newest_action;
  if (!options.canada.empty() && !import::read_canadian_list(options.canada, report, *store, error)) return fail(error);
  if (!options.zip_info.empty() &&
      !import::read_zip_information(options.zip_info, report, store->zip_information(), error))
    return fail(error);

  facts.stamp = options.release;
  if (facts.stamp.empty()) {
    if (facts.weekly_date == 0)
      return fail("the ULS files have no licence dates to stamp the release with; give --release");
    facts.stamp = import::default_stamp_text(facts.weekly_date, 0);
  }
  common::ReleaseManifest manifest;
  manifest.source_uls = options.uls;
  manifest.source_canada = options.canada;
  manifest.source_zip_information = options.zip_info;
  manifest.include_inactive = options.include_inactive;
  manifest.uls_weekly_date = facts.weekly_date;
  manifest.dailies_applied.emplace();
  import::add_row_account(report, facts.weekly_date, manifest);

  std::string licence_line;
  if (!import::build_release(*store, facts, manifest, fresh, licence_line, error)) return fail(error);
  platform::console_write(report.summary());
  platform::console_write(licence_line);
  platform::console_printf("Release \"%s\" in %s\n", facts.stamp.c_str(), options.out.c_str());
  return 0;
}

}  // namespace samapi
