// Hands the licence store of a release on to the release an update builds from it,
// without changing a byte of the release it came from. The store is the weekly's
// licences.db, which every release of the week shares as one file (the new release gets
// a hard link, and nothing ever opens it for writing), and licences-dailies.db, the
// dailies applied since, which is small and copied into the new release to be changed
// there. A store that an earlier version updated in place (its licences.db-wal beside
// it) is copied whole, once; its update leaves a plain file that later ones share.
#pragma once

#include <string>

namespace samapi::import {

constexpr const char* STORE_LAYER_NAME = "licences-dailies.db";

enum class CarriedStore {
  layered,  // the base linked, the layer (if any) copied
  copied,   // the store and its log copied, to be folded together in the new release
};

// release: the directory of the release the update starts from; fresh: the directory
// the new release is built in. False with a message; fresh is then to be removed.
bool carry_store(const std::string& release, const std::string& fresh, CarriedStore& how, std::string& error);

}  // namespace samapi::import
