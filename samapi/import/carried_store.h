// Hands the licence store of a release on to the release an update builds from it,
// without copying the file: the new release gets a hard link to the same file, and
// everything the update changes goes to the new release's own write-ahead log
// (licences.db-wal beside the link), so the file itself, and with it the old release's
// store, stays as it was until the old release is gone.
#pragma once

#include <string>

namespace samapi::import {

// release_store: DIR/licences.db of the release the update starts from; fresh_store:
// the same name in the directory the new release is built in. The log of the update
// before is first folded into the file (its contents stay the same), unless another
// directory still shares the file: then the file and its log are copied instead. False
// with a message; fresh_store is then absent or to be removed with its directory.
bool carry_store(const std::string& release_store, const std::string& fresh_store, std::string& error);

}  // namespace samapi::import
