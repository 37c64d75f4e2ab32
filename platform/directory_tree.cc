// The tree is walked through directory handles opened without following links, so a
// link planted inside it is removed, never followed out of it.
#include "platform/directory_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os_calls.h"

namespace platform {

namespace {

// Empties the directory behind handle, which it takes over.
bool empty_directory(int handle) {
  DIR* listing = fdopendir(handle);
  if (listing == nullptr) {
    os_calls().close(handle);
    return false;
  }
  bool ok = true;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (os_calls().unlinkat(dirfd(listing), name.c_str(), 0) == 0) continue;
    if (errno != EISDIR && errno != EPERM) {
      ok = false;
      continue;
    }
    const int child =
        os_calls().openat(dirfd(listing), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (child < 0 || !empty_directory(child) || os_calls().unlinkat(dirfd(listing), name.c_str(), AT_REMOVEDIR) != 0)
      ok = false;
  }
  closedir(listing);
  return ok;
}

}  // namespace

bool make_directories(const std::string& host_path) {
  struct stat status;
  if (stat(host_path.c_str(), &status) == 0) return S_ISDIR(status.st_mode);
  const std::size_t slash = host_path.find_last_of('/', host_path.find_last_not_of('/'));
  if (slash != std::string::npos && slash > 0 && !make_directories(host_path.substr(0, slash))) return false;
  return os_calls().mkdir(host_path.c_str(), 0777) == 0 ||
         (errno == EEXIST && stat(host_path.c_str(), &status) == 0 && S_ISDIR(status.st_mode));
}

bool remove_tree(const std::string& host_path) {
  const int handle = os_calls().open(host_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (handle < 0) return os_calls().unlink(host_path.c_str()) == 0 || errno == ENOENT;
  const bool emptied = empty_directory(handle);
  return emptied && os_calls().unlinkat(AT_FDCWD, host_path.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace platform
