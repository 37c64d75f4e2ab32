// Records read and written in place with pread and pwrite.
#include "platform/record_store.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/dos_path.h"
#include "platform/os_calls.h"
#include "platform/replace_file.h"

namespace platform {

std::unique_ptr<RecordStore> RecordStore::open(std::string_view path) {
  std::optional<std::string> host_path = resolve_dos_path(path);
  if (!host_path || host_path->empty()) return nullptr;
  bool created = false;
  int descriptor;
  for (;;) {
    descriptor = os_calls().open(host_path->c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (descriptor >= 0 || errno != ENOENT) break;
    descriptor = os_calls().open(host_path->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor >= 0) {
      created = true;
      break;
    }
    if (errno != EEXIST) break;
  }
  if (descriptor < 0) return nullptr;
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    os_calls().close(descriptor);
    return nullptr;
  }
  return std::unique_ptr<RecordStore>(new RecordStore(descriptor, std::move(*host_path), status.st_size, created));
}

RecordStore::RecordStore(int descriptor, std::string host_path, std::int64_t length, bool created)
    : descriptor_(descriptor), host_path_(std::move(host_path)), length_(length), created_(created) {}

RecordStore::~RecordStore() {
  if (mapping_ != nullptr) munmap(mapping_, static_cast<std::size_t>(length_));
  os_calls().close(descriptor_);
}

const std::uint8_t* RecordStore::mapped() {
  if (mapping_ == nullptr && length_ > 0) {
    void* mapping =
        mmap(nullptr, static_cast<std::size_t>(length_), PROT_READ, MAP_SHARED | MAP_POPULATE, descriptor_, 0);
    if (mapping != MAP_FAILED) mapping_ = mapping;
  }
  return static_cast<const std::uint8_t*>(mapping_);
}

bool RecordStore::write_at(std::int64_t offset, const void* bytes, std::size_t size) {
  std::size_t put = 0;
  while (put < size) {
    ssize_t n = os_calls().pwrite(descriptor_, static_cast<const char*>(bytes) + put, size - put,
                                  static_cast<off_t>(offset) + put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    put += static_cast<std::size_t>(n);
  }
  return true;
}

bool RecordStore::sync() {
  // fdatasync carries the length along with the data, which is all a reader needs.
  if (os_calls().fdatasync(descriptor_) != 0) return false;
  if (!created_) return true;
  if (!sync_directory(directory_of(host_path_))) return false;
  created_ = false;
  return true;
}

}  // namespace platform
