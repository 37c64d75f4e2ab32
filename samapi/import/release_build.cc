// The licences and the Canadian stations come out of the store merged in callsign
// order, those of one callsign so that the first complete licence is the one that
// stands for it (the rest are counted as superseded) and a Canadian station of the same
// callsign comes after it and replaces it, so the writer numbers them as they come. They
// are read twice, for the name index and then for the records, which costs a second
// read of the store but spares writing every record twice. The place tables go into a
// file of their own beside the callbook, which they leave as it was.
#include "samapi/import/release_build.h"

#include "common/version_stamp.h"
#include "platform/console.h"
#include "samapi/engine/callbook_writer.h"
#include "samapi/import/stamp_text.h"
#include "samapi/places/place_file.h"
#include "samapi/release/release_directory.h"

namespace samapi::import {

FreshRelease::~FreshRelease() {
  if (!path_.empty()) release::remove_release(path_);
}

bool FreshRelease::create(std::string& error) {
  path_ = release::make_fresh_sibling(target_, error);
  return !path_.empty();
}

bool FreshRelease::swap_in(std::string& error) {
  if (!release::swap_into_place(path_, target_, error)) return false;
  path_.clear();
  return true;
}

bool build_release(LicenceStore& store, const ReleaseFacts& facts, const common::ReleaseManifest& manifest,
                   FreshRelease& fresh, std::string& report_text, std::string& error, const std::string& layer_over) {
  platform::console_write("Writing the callbook\n");
  // The staging tables are read through; their pages make room for the sorts.
  store.release_memory();
  std::unique_ptr<CallbookWriter> writer = layer_over.empty() ? CallbookWriter::create_in_callsign_order(fresh.path())
                                                              : CallbookWriter::create_layer(fresh.path(), layer_over);
  std::int64_t written = 0, superseded = 0;
  auto give_stations = [&] {
    written = superseded = 0;
    std::string previous;
    return store.each_station_by_callsign(
        [&](const Licence& licence, bool canadian) {
          if (canadian) {
            writer->add_station(unpack_station(licence));
            return;
          }
          if (written > 0 && licence.callsign == previous) {
            ++superseded;
            return;
          }
          writer->add_station(unpack_station(licence));
          previous = licence.callsign;
          ++written;
        },
        error);
  };
  if (!give_stations() || !writer->start_records(error) || !give_stations()) return false;
  if (!store.zip_information().empty()) writer->set_zip_information(store.zip_information());
  ReleaseInfo release;
  release.version_stamp = common::stamp_line(facts.stamp);
  release.manifest = manifest;
  release.manifest.uls_licences_written = written;
  release.manifest.canadian_stations = store.canadian_count();
  const std::int64_t incomplete = store.incomplete();
  const bool finished =
      writer->finish(release, error) && store.finish(facts, error) && places::write_place_file(fresh.path(), error);
  writer.reset();
  if (!finished || !fresh.swap_in(error)) return false;
  auto kept = written + superseded + incomplete;
  report_text = "licences: " + std::to_string(kept) + " kept = " + std::to_string(written) + " written + " +
                std::to_string(superseded) + " superseded (same callsign) + " + std::to_string(incomplete) +
                " incomplete (no licensee row)\n";
  return true;
}

}  // namespace samapi::import
