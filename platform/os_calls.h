// The calls into Linux that change files and directories, made through one table of
// function pointers: the file layer calls nothing else to write, sync, rename, create
// or remove, nor to close a file it wrote. A test puts its own entry in place of one
// (a write that fails with ENOSPC at its N-th call, a rename that fails with EIO) to
// see what a run does when the disk fails it, and puts the real one back.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstddef>

namespace platform {

struct OsCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*openat)(int directory, const char* path, int flags, mode_t mode);
  ssize_t (*write)(int descriptor, const void* bytes, std::size_t size);
  ssize_t (*pwrite)(int descriptor, const void* bytes, std::size_t size, off_t offset);
  int (*fsync)(int descriptor);
  int (*fdatasync)(int descriptor);
  int (*ftruncate)(int descriptor, off_t length);
  int (*fchmod)(int descriptor, mode_t mode);
  int (*close)(int descriptor);
  int (*rename)(const char* from, const char* to);
  int (*renameat2)(int from_directory, const char* from, int to_directory, const char* to, unsigned flags);
  int (*unlink)(const char* path);
  int (*unlinkat)(int directory, const char* path, int flags);
  int (*link)(const char* existing, const char* path);
  int (*symlink)(const char* target, const char* path);
  int (*mkdir)(const char* path, mode_t mode);
  char* (*mkdtemp)(char* pattern);
  int (*mkostemp)(char* pattern, int flags);
  int (*utimensat)(int directory, const char* path, const struct timespec times[2], int flags);
};

// The table every call goes through; a test may change its entries.
OsCalls& os_calls();

// The table as the system gives it, to put an entry back from.
const OsCalls& system_os_calls();

}  // namespace platform
