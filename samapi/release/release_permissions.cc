// Every entry is opened without following links and changed through its handle, so a
// link planted in a release changes nothing outside it.
#include "samapi/release/release_permissions.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os_calls.h"

namespace samapi::release {

namespace {

constexpr mode_t DIRECTORY_MODE = 0755;
constexpr mode_t FILE_MODE = 0644;

bool open_up(int handle, mode_t mode, const std::string& path, std::string& error) {
  if (platform::os_calls().fchmod(handle, mode) == 0) return true;
  error = "cannot make " + path + " readable by every account: " + std::strerror(errno);
  return false;
}

// Changes the directory behind handle and everything in it; takes the handle over.
bool open_up_tree(int handle, const std::string& path, std::string& error) {
  if (!open_up(handle, DIRECTORY_MODE, path, error)) {
    platform::os_calls().close(handle);
    return false;
  }
  DIR* directory = fdopendir(handle);
  if (directory == nullptr) {
    platform::os_calls().close(handle);
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = true;
  while (ok) {
    errno = 0;
    const dirent* entry = readdir(directory);
    if (entry == nullptr) {
      if (errno != 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        ok = false;
      }
      break;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string entry_path = path + "/" + name;
    const int child =
        platform::os_calls().openat(dirfd(directory), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0);
    if (child < 0) {
      // A link is left as it is: a release holds none of its own.
      if (errno == ELOOP) continue;
      error = "cannot open " + entry_path + ": " + std::strerror(errno);
      ok = false;
      break;
    }
    struct stat status;
    if (fstat(child, &status) != 0) {
      platform::os_calls().close(child);
      error = "cannot read " + entry_path + ": " + std::strerror(errno);
      ok = false;
    } else if (S_ISDIR(status.st_mode)) {
      ok = open_up_tree(child, entry_path, error);
    } else {
      ok = !S_ISREG(status.st_mode) || open_up(child, FILE_MODE, entry_path, error);
      platform::os_calls().close(child);
    }
  }
  closedir(directory);
  return ok;
}

}  // namespace

bool open_release_to_every_account(const std::string& directory, std::string& error) {
  const int handle = platform::os_calls().open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (handle < 0) {
    error = "cannot open " + directory + ": " + std::strerror(errno);
    return false;
  }
  return open_up_tree(handle, directory, error);
}

}  // namespace samapi::release
