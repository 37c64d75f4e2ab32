// The system's own calls, wrapped where the C library's signature is variadic or its
// own (open, openat) so that every entry has a plain type a test can match.
#include "platform/os_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

int system_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int system_openat(int directory, const char* path, int flags, mode_t mode) {
  return ::openat(directory, path, flags, mode);
}

const OsCalls SYSTEM_CALLS = {
    system_open, system_openat, ::write,   ::pwrite,    ::fsync,     ::fdatasync, ::ftruncate,
    ::fchmod,    ::close,       ::rename,  ::renameat2, ::unlink,    ::unlinkat,  ::link,
    ::symlink,   ::mkdir,       ::mkdtemp, ::mkostemp,  ::utimensat,
};

}  // namespace

OsCalls& os_calls() {
  static OsCalls calls = SYSTEM_CALLS;
  return calls;
}

const OsCalls& system_os_calls() { return SYSTEM_CALLS; }

}  // namespace platform
