// The sweep over a directory handle: fstatat and unlinkat relative to it.
#include "platform/file_sweep.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "platform/dos_path.h"
#include "platform/os_calls.h"

namespace platform {

namespace {

// The directory's handle, opened only when the path names a real directory; -1 when
// it cannot be.
int open_real_directory(std::string_view directory) {
  std::optional<std::string> host_path = resolve_dos_path(directory);
  if (!host_path || host_path->empty()) return -1;
  return os_calls().open(host_path->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
}

// Removes the entry name of the directory when it is a regular file that chosen picks.
bool remove_if_chosen(int descriptor, const char* name, const std::function<bool(const SweptFile&)>& chosen) {
  struct stat status;
  if (fstatat(descriptor, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) return false;
  if (!chosen(SweptFile{name, static_cast<std::int64_t>(status.st_mtime), static_cast<std::int64_t>(status.st_size)}))
    return false;
  return os_calls().unlinkat(descriptor, name, 0) == 0;
}

}  // namespace

int remove_chosen_files(std::string_view directory, const std::function<bool(const SweptFile&)>& chosen) {
  const int descriptor = open_real_directory(directory);
  if (descriptor < 0) return -1;
  DIR* listing = fdopendir(descriptor);
  if (listing == nullptr) {
    os_calls().close(descriptor);
    return -1;
  }
  int removed = 0;
  while (const dirent* entry = readdir(listing)) {
    if (remove_if_chosen(descriptor, entry->d_name, chosen)) ++removed;
  }
  if (removed > 0) os_calls().fsync(descriptor);
  closedir(listing);
  return removed;
}

int remove_named_files(std::string_view directory, const std::vector<std::string>& names,
                       const std::function<bool(const SweptFile&)>& chosen) {
  const int descriptor = open_real_directory(directory);
  if (descriptor < 0) return -1;
  int removed = 0;
  for (const std::string& name : names) {
    if (name.find('/') == std::string::npos && remove_if_chosen(descriptor, name.c_str(), chosen)) ++removed;
  }
  if (removed > 0) os_calls().fsync(descriptor);
  os_calls().close(descriptor);
  return removed;
}

}  // namespace platform
