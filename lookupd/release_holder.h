// The registered callbook as the daemon reads it: one release in place at a time, each
// answer made wholly from it, and a release swapped in by samapi refresh taken up at
// the next answer without a restart.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "samapi/engine/station_book.h"

namespace lookupd {

class ReleaseHolder {
 public:
  // The callbook registered under $SAMAPI's id in $SAMAPI_REGISTRY's registry.
  ReleaseHolder();

  // Runs answer with a connection to the release in place (opened afresh when another
  // has been swapped in since the last answer); false, without running it, while no
  // release can be opened. Answers run side by side, each on a connection of its own.
  bool with_release(const std::function<void(samapi::StationBook&)>& answer);

  // What opening found, for the log: the directory, or why there is none.
  std::string describe();

 private:
  // The connections to one release, each used by one answer at a time. The release
  // stays open while an answer still holds it, after a newer one has taken its place.
  struct Release {
    std::mutex mutex;
    std::condition_variable returned;
    std::vector<std::unique_ptr<samapi::StationBook>> idle;
    std::string stamp;
  };

  void take_up_release();
  std::shared_ptr<Release> open_release();

  std::mutex mutex_;
  std::string directory_;
  std::shared_ptr<Release> release_;
  std::chrono::steady_clock::time_point next_attempt_{};
};

}  // namespace lookupd
