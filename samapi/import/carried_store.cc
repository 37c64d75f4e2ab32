// Why a link is safe: in write-ahead-log mode SQLite writes a database file only when
// it folds a log into it (a checkpoint), and the update's connection never does (not
// even when it closes). A killed update leaves its log in the fresh directory, which the
// next run removes; a finished one leaves the log in the new release, and the next
// update folds it in once no other directory shares the file. Folding changes how the
// contents lie in the file, never the contents, and is itself undone or redone by SQLite
// after a kill.
#include "samapi/import/carried_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/dos_path.h"
#include "samapi/engine/sqlite_handle.h"

namespace samapi::import {

namespace {

// Another update of the same release holds the file while it builds; this one waits.
constexpr int BUSY_MILLISECONDS = 10 * 60 * 1000;

std::string log_of(const std::string& store) { return store + "-wal"; }

// The file is the store of one release only (no other directory links it), and no
// link of ours redirects it.
bool inspect(const std::string& path, bool& shared, std::string& error) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    error = "cannot open " + path;
    return false;
  }
  shared = status.st_nlink > 1;
  return true;
}

// Puts the store in write-ahead-log mode and folds the log of the update that made the
// release into it; SQLite removes the emptied log at the close. The lock held alone
// keeps the log's index in memory, so no -shm file appears beside the live release.
bool fold_log(const std::string& path, std::string& error) {
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  Database database(raw);
  auto failed = [&] {
    error = path + ": " + sqlite3_errmsg(raw);
    return false;
  };
  if (opened != SQLITE_OK) return failed();
  sqlite3_busy_timeout(raw, BUSY_MILLISECONDS);
  if (sqlite3_exec(raw, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA synchronous=NORMAL; PRAGMA journal_mode=WAL;", nullptr,
                   nullptr, nullptr) != SQLITE_OK)
    return failed();
  Statement checkpoint = prepare(raw, "PRAGMA wal_checkpoint(TRUNCATE)");
  if (!checkpoint || sqlite3_step(checkpoint.get()) != SQLITE_ROW) return failed();
  if (sqlite3_column_int(checkpoint.get(), 0) != 0) {
    error = path + ": its log could not be folded in";
    return false;
  }
  checkpoint.reset();
  if (sqlite3_close(database.release()) != SQLITE_OK) {
    error = "cannot close " + path;
    return false;
  }
  return true;
}

bool copy_file(const std::string& from, const std::string& to, std::string& error) {
  std::error_code ec;
  if (std::filesystem::copy_file(from, to, ec)) return true;
  error = "cannot copy " + from + " to " + to + ": " + ec.message();
  return false;
}

}  // namespace

bool carry_store(const std::string& release_path, const std::string& fresh_path, std::string& error) {
  const std::optional<std::string> release_host = platform::resolve_dos_path(release_path);
  const std::optional<std::string> fresh_host = platform::resolve_dos_path(fresh_path);
  if (!release_host || !fresh_host) {
    error = "cannot open " + (release_host ? fresh_path : release_path);
    return false;
  }
  const std::string& release_store = *release_host;
  const std::string& fresh_store = *fresh_host;
  bool shared = false;
  if (!inspect(release_store, shared, error)) return false;
  if (shared) {
    // A stage not swapped in (or another update under way) reads the file through a
    // log of its own: folding this release's log in would change what that one reads.
    bool log_shared = false;
    std::string no_log;
    const bool has_log = inspect(log_of(release_store), log_shared, no_log);
    return copy_file(release_store, fresh_store, error) &&
           (!has_log || copy_file(log_of(release_store), log_of(fresh_store), error));
  }
  if (!fold_log(release_store, error)) return false;
  if (link(release_store.c_str(), fresh_store.c_str()) != 0) {
    error = "cannot link " + release_store + " to " + fresh_store + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace samapi::import
