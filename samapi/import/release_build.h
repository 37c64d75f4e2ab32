// Writes a whole release from its licence store: the winners of the ULS licences and
// the Canadian stations go to the callbook writer, the store itself stays beside them
// for later updates, and the finished directory is swapped in for the target.
#pragma once

#include <map>
#include <string>

#include "samapi/import/import_report.h"
#include "samapi/import/licence_store.h"

namespace samapi::import {

// The directory a release is built in, beside its target; removed again with
// everything in it unless the finished release was swapped in.
class FreshRelease {
 public:
  explicit FreshRelease(std::string target) : target_(std::move(target)) {}
  ~FreshRelease();
  FreshRelease(const FreshRelease&) = delete;
  FreshRelease& operator=(const FreshRelease&) = delete;

  // Creates the directory; false with a message.
  bool create(std::string& error);
  const std::string& path() const { return path_; }
  std::string store_path() const { return path_ + "/" + LICENCE_STORE_NAME; }
  const std::string& target() const { return target_; }
  bool swap_in(std::string& error);

 private:
  std::string target_;
  std::string path_;
};

// facts.stamp holds the stamp text (no line end). Prints the licence account line into
// report_text. layer_over: the release whose weekly callbook the new one is written as
// a layer over, empty for a callbook written whole. False with a message; the target is
// then untouched.
bool build_release(LicenceStore& store, const ReleaseFacts& facts, const common::ReleaseManifest& manifest,
                   FreshRelease& fresh, std::string& report_text, std::string& error,
                   const std::string& layer_over = std::string());

}  // namespace samapi::import
