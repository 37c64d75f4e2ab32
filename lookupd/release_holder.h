// The registered callbook as the daemon reads it: one release in place at a time, each
// answer made wholly from it. A watcher thread, off the request path, takes up a
// release swapped in by samapi refresh or another directory registered under the id;
// an answer only takes the release in place and one of its connections.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "samapi/engine/station_book.h"
#include "samapi/places/place_tables.h"

namespace lookupd {

// Connections to each release for the daemon: one for each of the HTTP threads (at
// most four) and the line service's, and some to spare. An answer finding all busy
// waits for one.
constexpr int DAEMON_CONNECTIONS = 8;

// How often the watcher looks for changes that no notification told of (a registry or
// release on a file system without inotify, a directory that did not yet exist).
constexpr int CHECK_SECONDS = 2;

class ReleaseHolder {
 public:
  // Opens the callbook registered under $SAMAPI's id in $SAMAPI_REGISTRY's registry,
  // with connections connections to it.
  explicit ReleaseHolder(int connections);
  ~ReleaseHolder();
  ReleaseHolder(const ReleaseHolder&) = delete;
  ReleaseHolder& operator=(const ReleaseHolder&) = delete;

  // Starts the watcher. A release swapped in, or a new registration of the id, answers
  // within milliseconds of its rename, told by inotify on the directories that hold the
  // registry and the release; within CHECK_SECONDS where no notification comes. Each
  // change it takes up is logged on standard error.
  void follow_changes();

  // Runs answer on a connection of the release in place; false, without running it,
  // while no release can be opened. Answers run side by side, each on a connection of
  // its own, returned however the answer ends. The release's place tables come with it,
  // for the answers that say where a station is.
  bool with_release(const std::function<void(samapi::StationBook&, const samapi::places::PlaceTables&)>& answer);

  // Looks once for a new registration or a release swapped in and takes it up, as the
  // watcher does on each notification. The release is locked only while it is opened:
  // its databases, once open, stay readable after it is removed.
  void take_up_changes();

  // What opening found, for the log: the release and its directory, or why there is
  // none, and why a new registration or release was not taken up.
  std::string describe();

 private:
  struct Release;
  std::shared_ptr<Release> open_release(const std::string& directory) const;
  void watch();

  const int connections_;
  std::atomic<std::shared_ptr<Release>> release_;
  std::mutex change_mutex_;  // one change at a time, and the status beside it
  std::string status_;       // why there is no release, or why it was not replaced
  int stop_[2] = {-1, -1};
  std::thread watcher_;
};

}  // namespace lookupd
