// The fresh directory is removed again on every failure, so a failed run leaves only
// the previous release behind.
#include "samapi/import/release_build.h"

#include "common/version_stamp.h"
#include "platform/console.h"
#include "samapi/engine/callbook_writer.h"
#include "samapi/import/release_directory.h"
#include "samapi/import/stamp_text.h"

namespace samapi::import {

bool build_release(LicenceStore& store, const std::map<std::string, std::string>& manifest, const std::string& target,
                   std::string& report_text, std::string& error) {
  LicenceChoice choice = choose_licences(store.licences);
  std::string fresh = make_fresh_sibling(target, error);
  if (fresh.empty()) return false;
  platform::console_write("Writing the callbook\n");
  std::unique_ptr<CallbookWriter> writer = CallbookWriter::create(fresh);
  for (std::size_t index : choice.winners) writer->add_station(unpack_station(store.licences[index]));
  for (const StationEntry& station : store.canadian_stations) writer->add_station(station);
  if (!store.zip_information.empty()) writer->set_zip_information(store.zip_information);
  ReleaseInfo release;
  release.version_stamp = common::stamp_line(store.stamp);
  release.manifest = manifest;
  // Incomplete licences (no licensee row) cannot become records; they are not kept.
  std::erase_if(store.licences, [](const Licence& l) { return !l.has_en; });
  auto written = static_cast<std::int64_t>(choice.winners.size());
  release.manifest["uls_licences_written"] = std::to_string(written);
  release.manifest["canadian_stations"] = std::to_string(store.canadian_stations.size());
  bool ok = writer->finish(release, error) &&
            write_licence_store(fresh + "/" + LICENCE_STORE_NAME, store, error);
  writer.reset();
  if (!ok || !swap_into_place(fresh, target, error)) {
    remove_release(fresh);
    return false;
  }
  auto kept = written + choice.superseded + choice.incomplete;
  report_text = "licences: " + std::to_string(kept) + " kept = " + std::to_string(written) + " written + " +
                std::to_string(choice.superseded) + " superseded (same callsign) + " +
                std::to_string(choice.incomplete) + " incomplete (no licensee row)\n";
  return true;
}

}  // namespace samapi::import
