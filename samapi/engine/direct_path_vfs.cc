// The default SQLite file layer resolves every symbolic link of a path it opens. A turn
// opens its callbook through the handle of the pinned release directory
// (/proc/self/fd/N), which is such a link: resolved, it becomes the directory's name
// again, and a release swapped in at that moment would be opened in place of the pinned
// one. Used as given, the path reaches the pinned release, and spares the turn a lookup
// of every directory above it.
#include "samapi/engine/direct_path_vfs.h"

#include <sqlite3.h>

#include <cstring>

namespace samapi {

namespace {

constexpr const char* VFS_NAME = "suite-direct-path";

sqlite3_vfs* base_vfs = nullptr;

int full_pathname(sqlite3_vfs*, const char* name, int size, char* out) {
  const std::size_t length = std::strlen(name);
  if (name[0] != '/') return base_vfs->xFullPathname(base_vfs, name, size, out);
  if (length >= static_cast<std::size_t>(size)) return SQLITE_CANTOPEN;
  std::memcpy(out, name, length + 1);
  return SQLITE_OK;
}

sqlite3_vfs* register_vfs() {
  base_vfs = sqlite3_vfs_find(nullptr);
  if (base_vfs == nullptr) return nullptr;
  // The copy keeps the base layer's methods and data; only the path is taken as given.
  static sqlite3_vfs direct = *base_vfs;
  direct.zName = VFS_NAME;
  direct.pNext = nullptr;
  direct.xFullPathname = full_pathname;
  return sqlite3_vfs_register(&direct, 0) == SQLITE_OK ? &direct : nullptr;
}

}  // namespace

const char* direct_path_vfs() {
  static sqlite3_vfs* registered = register_vfs();
  return registered != nullptr ? VFS_NAME : nullptr;
}

}  // namespace samapi
