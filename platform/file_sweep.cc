// The sweep over a directory handle: fstatat and unlinkat relative to it.
#include "platform/file_sweep.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "platform/dos_path.h"

namespace platform {

int remove_chosen_files(std::string_view directory, const std::function<bool(const SweptFile&)>& chosen) {
  std::optional<std::string> host_path = resolve_dos_path(directory);
  if (!host_path || host_path->empty()) return -1;
  int descriptor = ::open(host_path->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return -1;
  DIR* listing = fdopendir(descriptor);
  if (listing == nullptr) {
    ::close(descriptor);
    return -1;
  }
  int removed = 0;
  while (const dirent* entry = readdir(listing)) {
    struct stat status;
    if (fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) continue;
    if (!chosen(SweptFile{entry->d_name, static_cast<std::int64_t>(status.st_mtime),
                          static_cast<std::int64_t>(status.st_size)}))
      continue;
    if (unlinkat(descriptor, entry->d_name, 0) == 0) ++removed;
  }
  if (removed > 0) fsync(descriptor);
  closedir(listing);
  return removed;
}

}  // namespace platform
