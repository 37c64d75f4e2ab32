// Pinning through an open directory handle and flock: readers hold a shared lock for
// their whole run, the remover of a replaced release takes the exclusive lock first.
#include "platform/pinned_directory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/directory_tree.h"
#include "platform/dos_path.h"
#include "platform/os_calls.h"

namespace platform {

namespace {

struct Pin {
  int handle = -1;
  std::string resolved;  // the host path as resolve_dos_path gave it
  std::string real;      // its real path
  std::string handle_path;
};

Pin& pin() {
  static Pin the_pin;
  return the_pin;
}

// A removed directory keeps no link; a reader that locked it after its remover had
// finished would find it empty and must open the path afresh.
bool still_linked(int handle, struct stat& status) { return fstat(handle, &status) == 0 && status.st_nlink > 0; }

constexpr int PIN_ATTEMPTS = 5;

// Paths through the handle need /proc. Without it (a chroot or container that lacks it)
// the run reads the directory by its path, as before pinning: a release swapped in
// during the run may then be seen in part, but the lock still keeps the pinned release
// from being removed.
bool handle_path_works(const struct stat& by_handle, const std::string& handle_path) {
  struct stat by_path;
  return stat(handle_path.c_str(), &by_path) == 0 && by_handle.st_dev == by_path.st_dev &&
         by_handle.st_ino == by_path.st_ino;
}

// The real path of the pinned directory: where /proc works, the one the kernel gives its
// handle, in one call where realpath reads every component of the path; otherwise
// realpath's, or the path as resolved.
std::string real_path_of(const std::string& handle_path, const std::string& resolved) {
  if (!handle_path.empty()) {
    char link[4096];
    const ssize_t length = readlink(handle_path.c_str(), link, sizeof link);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof link && link[0] == '/') {
      return std::string(link, static_cast<std::size_t>(length));
    }
  }
  char* real = realpath(resolved.c_str(), nullptr);
  std::string found = real != nullptr ? real : resolved;
  std::free(real);
  return found;
}

}  // namespace

bool pin_directory(std::string_view path) {
  release_pinned_directory();
  std::string resolved;
  for (int attempt = 0; attempt < PIN_ATTEMPTS; ++attempt) {
    int handle = open_dos_path(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, resolved);
    if (handle < 0) return false;
    struct stat status;
    if (flock(handle, LOCK_SH) == 0 && still_linked(handle, status)) {
      Pin& p = pin();
      p.handle = handle;
      p.resolved = resolved;
      p.handle_path = "/proc/self/fd/" + std::to_string(handle);
      if (!handle_path_works(status, p.handle_path)) p.handle_path.clear();
      p.real = real_path_of(p.handle_path, resolved);
      return true;
    }
    os_calls().close(handle);
  }
  return false;
}

std::optional<std::string> pinned_handle_for(std::string_view host_directory) {
  const Pin& p = pin();
  if (p.handle < 0 || p.handle_path.empty() || host_directory.empty()) return std::nullopt;
  if (host_directory == p.resolved || host_directory == p.real) return p.handle_path;
  return std::nullopt;
}

bool pinned_directory_replaced() {
  const Pin& p = pin();
  if (p.handle < 0) return false;
  struct stat pinned, named;
  if (fstat(p.handle, &pinned) != 0 || stat(p.resolved.c_str(), &named) != 0) return false;
  return pinned.st_dev != named.st_dev || pinned.st_ino != named.st_ino;
}

std::optional<DirectoryIdentity> pinned_directory_identity() {
  struct stat status;
  if (pin().handle < 0 || fstat(pin().handle, &status) != 0) return std::nullopt;
  return DirectoryIdentity{status.st_dev, status.st_ino};
}

std::optional<DirectoryIdentity> directory_identity(std::string_view path) {
  const std::optional<std::string> resolved = resolve_dos_path(path);
  struct stat status;
  if (!resolved || stat(resolved->c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
  return DirectoryIdentity{status.st_dev, status.st_ino};
}

bool remove_released_directory(const std::string& host_path, int wait_seconds) {
  int handle = os_calls().open(host_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (handle >= 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wait_seconds);
    while (flock(handle, LOCK_EX | LOCK_NB) != 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  const bool removed = remove_tree(host_path);
  if (handle >= 0) os_calls().close(handle);
  return removed;
}

void release_pinned_directory() {
  Pin& p = pin();
  if (p.handle >= 0) {
    os_calls().close(p.handle);
    forget_found_directories();
  }
  p = Pin();
}

}  // namespace platform
