// The copy is written, synced and only then dropped: pages still dirty would stay.
#include "bench/support/read_back.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace bench_support {

std::string read_back_copy(const std::string& program, const std::string& directory, const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path copy = fs::path(directory) / (name.empty() ? fs::path(program).filename() : fs::path(name));
  std::error_code error;
  fs::create_directories(directory, error);
  fs::remove(copy, error);
  if (!fs::copy_file(program, copy, error)) {
    std::fprintf(stderr, "cannot copy %s to %s: %s\n", program.c_str(), copy.c_str(), error.message().c_str());
    return "";
  }
  fs::permissions(copy,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec,
                  error);
  const int descriptor = open(copy.c_str(), O_RDONLY | O_CLOEXEC);
  const bool dropped =
      descriptor >= 0 && fsync(descriptor) == 0 && posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED) == 0;
  if (descriptor >= 0) close(descriptor);
  if (!dropped) {
    std::fprintf(stderr, "cannot drop %s from the page cache\n", copy.c_str());
    return "";
  }
  return copy.string();
}

std::string machine_load() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace bench_support
