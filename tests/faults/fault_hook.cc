// Linked only into the programs' "-faults" builds for the fault sweep, never into what
// is installed. At start it reads SUITE_FAULT, "KIND:N:ERRNO" (the N-th call of KIND,
// one of write, fsync, rename and close, fails with ERRNO, a number), and
// SUITE_FAULT_COUNTS, a file to which the run appends how many calls of each kind it
// made, and puts counting entries in platform's table of calls.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os_calls.h"
#include "platform/run_end.h"

namespace {

enum Kind { WRITE, FSYNC, RENAME, CLOSE, KINDS };
const char* const KIND_NAMES[KINDS] = {"write", "fsync", "rename", "close"};

long calls[KINDS] = {};
int fault_kind = -1;
long fault_at = 0;
int fault_errno = 0;

// Counts the call; true when it is the one to fail, errno then set.
bool fails(Kind kind) {
  if (++calls[kind] != fault_at || kind != fault_kind) return false;
  errno = fault_errno;
  return true;
}

const platform::OsCalls& real() { return platform::system_os_calls(); }

ssize_t counted_write(int descriptor, const void* bytes, std::size_t size) {
  return fails(WRITE) ? -1 : real().write(descriptor, bytes, size);
}
ssize_t counted_pwrite(int descriptor, const void* bytes, std::size_t size, off_t offset) {
  return fails(WRITE) ? -1 : real().pwrite(descriptor, bytes, size, offset);
}
int counted_fsync(int descriptor) { return fails(FSYNC) ? -1 : real().fsync(descriptor); }
int counted_fdatasync(int descriptor) { return fails(FSYNC) ? -1 : real().fdatasync(descriptor); }
int counted_rename(const char* from, const char* to) { return fails(RENAME) ? -1 : real().rename(from, to); }
int counted_renameat2(int from_directory, const char* from, int to_directory, const char* to, unsigned flags) {
  return fails(RENAME) ? -1 : real().renameat2(from_directory, from, to_directory, to, flags);
}
// A close that fails has still let go of the descriptor, as Linux's does.
int counted_close(int descriptor) {
  if (!fails(CLOSE)) return real().close(descriptor);
  const int failure = errno;
  real().close(descriptor);
  errno = failure;
  return -1;
}

std::string counts_path;

void append_counts() {
  const int file = real().open(counts_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (file < 0) return;
  char line[160];
  const int length = std::snprintf(line, sizeof line, "write %ld fsync %ld rename %ld close %ld\n", calls[WRITE],
                                   calls[FSYNC], calls[RENAME], calls[CLOSE]);
  if (length > 0) real().write(file, line, static_cast<std::size_t>(length));
  real().close(file);
}

// The run's own end, with the counts appended once its files are flushed.
[[noreturn]] void end_counted_run(int exit_code) {
  std::fflush(nullptr);
  append_counts();
  _exit(exit_code);
}

struct Hook {
  Hook() {
    if (const char* fault = std::getenv("SUITE_FAULT")) {
      char kind[16] = {};
      if (std::sscanf(fault, "%15[a-z]:%ld:%d", kind, &fault_at, &fault_errno) == 3) {
        for (int k = 0; k < KINDS; ++k)
          if (std::strcmp(kind, KIND_NAMES[k]) == 0) fault_kind = k;
      }
    }
    if (const char* path = std::getenv("SUITE_FAULT_COUNTS")) {
      counts_path = path;
      std::atexit(append_counts);
      platform::set_run_end_handler(end_counted_run);
    }
    platform::OsCalls& table = platform::os_calls();
    table.write = counted_write;
    table.pwrite = counted_pwrite;
    table.fsync = counted_fsync;
    table.fdatasync = counted_fdatasync;
    table.rename = counted_rename;
    table.renameat2 = counted_renameat2;
    table.close = counted_close;
  }
} hook;

}  // namespace
