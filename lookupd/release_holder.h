// The registered callbook as the daemon reads it: one release open at a time, each
// answer made wholly from it, and a release swapped in by samapi refresh taken up at
// the next answer without a restart.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "samapi/engine/station_book.h"

namespace lookupd {

class ReleaseHolder {
 public:
  // The callbook registered under $SAMAPI's id in $SAMAPI_REGISTRY's registry.
  ReleaseHolder();

  // Runs answer with the release in place (opened afresh when another has been swapped
  // in since the last answer); false, without running it, while no release can be
  // opened. Answers run one at a time.
  bool with_release(const std::function<void(samapi::StationBook&)>& answer);

  // What opening found, for the log: the directory, or why there is none.
  std::string describe();

 private:
  void take_up_release();

  std::mutex mutex_;
  std::string directory_;
  std::unique_ptr<samapi::StationBook> book_;
  std::chrono::steady_clock::time_point next_attempt_{};
};

}  // namespace lookupd
