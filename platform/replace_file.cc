// The one way the suite replaces what readers use: temporary file created with O_EXCL
// and O_NOFOLLOW, fsync before the rename, fsync of the directory after it.
#include "platform/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/dos_path.h"
#include "platform/os_calls.h"

namespace platform {

namespace {

constexpr const char* REPLACEMENT_SUFFIX = ".new-";
constexpr int CREATE_ATTEMPTS = 8;

std::string name_of(const std::string& host_path) {
  std::size_t slash = host_path.rfind('/');
  return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

mode_t permissions_for(const std::string& target) {
  struct stat old_status;
  if (stat(target.c_str(), &old_status) == 0 && S_ISREG(old_status.st_mode)) return old_status.st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool same_file(int handle, const std::string& path) {
  struct stat opened, named;
  return fstat(handle, &opened) == 0 && lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

// Creates and locks TARGET.new-XXXXXX. A cleaner of stale files may take a file in the
// moment between its creation and its lock; the file is then gone, and another is made.
int create_locked_temporary(const std::string& target, std::string& temporary) {
  for (int attempt = 0; attempt < CREATE_ATTEMPTS; ++attempt) {
    std::string pattern = target + REPLACEMENT_SUFFIX + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int handle = os_calls().mkostemp(name.data(), O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0) return -1;
    if (flock(handle, LOCK_EX) == 0 && same_file(handle, name.data())) {
      temporary = name.data();
      return handle;
    }
    os_calls().close(handle);
  }
  return -1;
}

}  // namespace

std::string directory_of(const std::string& host_path) {
  std::size_t slash = host_path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return host_path.substr(0, slash);
}

FileReplacement::FileReplacement(std::unique_ptr<DosFile> file, std::string target, std::string temporary)
    : file_(std::move(file)), target_(std::move(target)), temporary_(std::move(temporary)) {}

FileReplacement::~FileReplacement() {
  if (committed_) return;
  file_.reset();
  os_calls().unlink(temporary_.c_str());
}

std::unique_ptr<FileReplacement> FileReplacement::begin(std::string_view target_path) {
  std::optional<std::string> target = resolve_dos_path(target_path);
  if (!target || target->empty() || target->back() == '/') return nullptr;
  remove_stale_replacements(*target);
  std::string temporary;
  int handle = create_locked_temporary(*target, temporary);
  if (handle < 0) return nullptr;
  std::unique_ptr<DosFile> file;
  if (os_calls().fchmod(handle, permissions_for(*target)) == 0)
    file = DosFile::adopt(handle, temporary, FileMode::write_binary);
  if (!file) {
    os_calls().close(handle);
    os_calls().unlink(temporary.c_str());
    return nullptr;
  }
  return std::unique_ptr<FileReplacement>(new FileReplacement(std::move(file), std::move(*target), temporary));
}

bool FileReplacement::commit() {
  if (committed_ || !file_) return false;
  bool ok = file_->sync();
  if (!file_->close()) ok = false;
  file_.reset();
  if (!ok || os_calls().rename(temporary_.c_str(), target_.c_str()) != 0) return false;
  committed_ = true;
  // The rename reaches the disk with its directory. Readers already see the new file,
  // so a directory that cannot be synced does not undo the replacement.
  sync_directory(directory_of(target_));
  return true;
}

void for_each_stale_replacement(const std::string& directory, const std::string& target_name,
                                const std::function<void(const std::string&)>& take) {
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return;
  while (dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    // TARGET, the suffix, and mkostemp's six characters.
    const std::size_t suffix_length = std::strlen(REPLACEMENT_SUFFIX);
    if (name.size() <= suffix_length + 6) continue;
    const std::size_t suffix = name.size() - 6 - suffix_length;
    if (name.compare(suffix, suffix_length, REPLACEMENT_SUFFIX) != 0) continue;
    if (!target_name.empty() && name.compare(0, suffix, target_name) != 0) continue;
    const std::string path = directory + "/" + name;
    int handle = os_calls().open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (handle < 0) continue;
    struct stat status;
    if (fstat(handle, &status) == 0 && S_ISREG(status.st_mode) && flock(handle, LOCK_EX | LOCK_NB) == 0 &&
        same_file(handle, path)) {
      take(path);
    }
    os_calls().close(handle);
  }
  closedir(listing);
}

void remove_stale_replacements(const std::string& target_host_path) {
  for_each_stale_replacement(directory_of(target_host_path), name_of(target_host_path),
                             [](const std::string& path) { os_calls().unlink(path.c_str()); });
}

bool sync_directory(const std::string& host_directory) {
  int handle = os_calls().open(host_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (handle < 0) return false;
  bool ok = os_calls().fsync(handle) == 0;
  os_calls().close(handle);
  return ok;
}

bool sync_directory_contents(const std::string& host_directory) {
  int directory = os_calls().open(host_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (directory < 0) return false;
  DIR* listing = fdopendir(dup(directory));
  bool ok = listing != nullptr;
  while (ok) {
    dirent* entry = readdir(listing);
    if (entry == nullptr) break;
    int handle = os_calls().openat(directory, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (handle < 0) continue;
    struct stat status;
    if (fstat(handle, &status) == 0 && S_ISREG(status.st_mode) && os_calls().fsync(handle) != 0) ok = false;
    os_calls().close(handle);
  }
  if (listing != nullptr) closedir(listing);
  if (os_calls().fsync(directory) != 0) ok = false;
  os_calls().close(directory);
  return ok;
}

}  // namespace platform
