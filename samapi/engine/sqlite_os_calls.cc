// Each entry of SQLite's system-call table that changes a file forwards to the suite's
// table at the moment of the call, so that a test's change to that table is seen.
#include "samapi/engine/sqlite_os_calls.h"

#include <sqlite3.h>
#include <sys/types.h>

#include "platform/os_calls.h"

namespace samapi {

namespace {

int forward_open(const char* path, int flags, int mode) {
  return platform::os_calls().open(path, flags, static_cast<mode_t>(mode));
}
int forward_close(int descriptor) { return platform::os_calls().close(descriptor); }
ssize_t forward_write(int descriptor, const void* bytes, size_t size) {
  return platform::os_calls().write(descriptor, bytes, size);
}
ssize_t forward_pwrite(int descriptor, const void* bytes, size_t size, off_t offset) {
  return platform::os_calls().pwrite(descriptor, bytes, size, offset);
}
int forward_ftruncate(int descriptor, off_t length) { return platform::os_calls().ftruncate(descriptor, length); }
int forward_unlink(const char* path) { return platform::os_calls().unlink(path); }

}  // namespace

void route_sqlite_through_os_calls() {
  sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
  if (vfs == nullptr || vfs->xSetSystemCall == nullptr) return;
  vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(forward_open));
  vfs->xSetSystemCall(vfs, "close", reinterpret_cast<sqlite3_syscall_ptr>(forward_close));
  vfs->xSetSystemCall(vfs, "write", reinterpret_cast<sqlite3_syscall_ptr>(forward_write));
  // A build of SQLite uses one of the two; the other name is not in its table.
  vfs->xSetSystemCall(vfs, "pwrite", reinterpret_cast<sqlite3_syscall_ptr>(forward_pwrite));
  vfs->xSetSystemCall(vfs, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(forward_pwrite));
  vfs->xSetSystemCall(vfs, "ftruncate", reinterpret_cast<sqlite3_syscall_ptr>(forward_ftruncate));
  vfs->xSetSystemCall(vfs, "unlink", reinterpret_cast<sqlite3_syscall_ptr>(forward_unlink));
}

}  // namespace samapi
