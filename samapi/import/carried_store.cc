// Why a link is safe: the base store is opened only read-only (an immutable attach),
// so no update, killed or finished, writes into the file the live release holds; what
// an update changes goes to the copy of the layer in its own fresh directory, which a
// killed run leaves for the next run to remove.
#include "samapi/import/carried_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/os_calls.h"
#include "samapi/import/licence_store.h"

namespace samapi::import {

namespace {

// A regular file at path, not a link that could lead elsewhere.
bool regular_file(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool copy_file(const std::string& from, const std::string& to, std::string& error) {
  if (platform::copy_new_file(from, to)) return true;
  error = "cannot copy " + from + " to " + to + ": " + std::strerror(errno);
  return false;
}

}  // namespace

bool carry_store(const std::string& release, const std::string& fresh, CarriedStore& how, std::string& error) {
  const std::optional<std::string> release_host = platform::resolve_dos_path(release);
  const std::optional<std::string> fresh_host = platform::resolve_dos_path(fresh);
  if (!release_host || !fresh_host) {
    error = "cannot open " + (release_host ? fresh : release);
    return false;
  }
  const std::string store = *release_host + "/" + LICENCE_STORE_NAME;
  const std::string fresh_store = *fresh_host + "/" + LICENCE_STORE_NAME;
  if (!regular_file(store)) {
    error = "cannot open " + store;
    return false;
  }
  const std::string log = store + "-wal";
  if (regular_file(log)) {
    how = CarriedStore::copied;
    return copy_file(store, fresh_store, error) && copy_file(log, fresh_store + "-wal", error);
  }
  how = CarriedStore::layered;
  if (platform::os_calls().link(store.c_str(), fresh_store.c_str()) != 0) {
    error = "cannot link " + store + " to " + fresh_store + ": " + std::strerror(errno);
    return false;
  }
  const std::string layer = *release_host + "/" + STORE_LAYER_NAME;
  return !regular_file(layer) || copy_file(layer, *fresh_host + "/" + STORE_LAYER_NAME, error);
}

}  // namespace samapi::import
