// Linux renameat2 with RENAME_EXCHANGE does the swap; on a file system without it the
// old release is renamed aside first, leaving a moment with no release at out. Every
// file of the new release is on the disk before the swap, and the swap itself (the
// parent directory) before the old release is removed, so a power cut at any point
// leaves one whole release.
#include "samapi/release/release_directory.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/directory_tree.h"
#include "platform/file_lock.h"
#include "platform/os_calls.h"
#include "platform/pinned_directory.h"
#include "platform/replace_file.h"
#include "samapi/release/release_permissions.h"

namespace samapi::release {

namespace {

// A lookup turn holds its release for milliseconds; a run that has held one this long
// has hung, and the old release is removed all the same.
constexpr int RELEASE_WAIT_SECONDS = 30;

std::string without_trailing_slash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The run that builds a release holds its directory locked until the release is in
// place, so that the directories killed runs left behind can be told from those that
// other runs are still building. A replaced release waiting for its lookup turns to end
// is locked by them and by its remover.
struct BuildingLock {
  std::string path;
  platform::FileLock lock;
};

BuildingLock& building_lock() {
  static BuildingLock lock;
  return lock;
}

// The new release answers as soon as it is renamed into place, but only the parent
// directory on the disk keeps it there through a power cut: a sync that fails is the
// run's failure, said as such, while the old release goes as it would have.
bool swap_reached_disk(const std::string& parent, const std::string& out, std::string& error) {
  if (platform::sync_directory(parent)) return true;
  error = "cannot write the swap of " + out + " to the disk: " + std::strerror(errno);
  return false;
}

void let_go_of(const std::string& directory) {
  BuildingLock& lock = building_lock();
  if (!lock.lock.held() || lock.path != directory) return;
  lock = BuildingLock();
}

}  // namespace

void for_each_unheld_sibling(const std::string& out_path, const std::function<void(const std::string&)>& take) {
  const std::string out = without_trailing_slash(out_path);
  const std::filesystem::path target(out);
  const std::filesystem::path parent = target.has_parent_path() ? target.parent_path() : ".";
  const std::string prefix = target.filename().string() + ".new-";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(parent, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0 || !entry.is_directory(ec)) continue;
    const platform::FileLock probe = platform::FileLock::on_directory(
        entry.path().string(), platform::LockKind::exclusive, platform::LockWait::not_at_all);
    if (probe.held()) take(entry.path().string());
  }
}

void remove_stale_siblings(const std::string& out) {
  for_each_unheld_sibling(out, [](const std::string& sibling) { platform::remove_tree(sibling); });
}

bool is_directory(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

bool may_replace(const std::string& out_path, std::string& error) {
  const std::string out = without_trailing_slash(out_path);
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(out, ec);
  if (status.type() == std::filesystem::file_type::not_found) return true;
  if (status.type() != std::filesystem::file_type::directory) {
    error = out + " exists and is not a directory";
    return false;
  }
  auto regular = [&](const char* name) {
    return std::filesystem::symlink_status(out + "/" + name, ec).type() == std::filesystem::file_type::regular;
  };
  if (regular("manifest.txt") && regular("samdb1.dat")) return true;
  if (std::filesystem::is_empty(out, ec) && !ec) return true;
  error = out + " holds files but no release (no manifest.txt and samdb1.dat); nothing in it is replaced or removed";
  return false;
}

std::string make_fresh_sibling(const std::string& out, std::string& error) {
  remove_stale_siblings(out);
  std::string pattern = without_trailing_slash(out) + ".new-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (platform::os_calls().mkdtemp(name.data()) == nullptr) {
    error = "cannot create a directory beside " + out + ": " + std::strerror(errno);
    return "";
  }
  BuildingLock& lock = building_lock();
  let_go_of(lock.path);
  lock.lock =
      platform::FileLock::on_directory(name.data(), platform::LockKind::exclusive, platform::LockWait::until_free);
  if (lock.lock.held()) lock.path = name.data();
  return name.data();
}

bool swap_into_place(const std::string& fresh, const std::string& out_path, std::string& error) {
  std::string out = without_trailing_slash(out_path);
  if (!may_replace(out, error)) return false;
  if (!open_release_to_every_account(fresh, error)) return false;
  // Once in place the release is read under shared locks; the builder's own lock gives
  // way to one of those, and still keeps other runs from taking it for a stale one.
  if (building_lock().path == fresh) building_lock().lock.change_to(platform::LockKind::shared);
  if (!platform::sync_directory_contents(fresh)) {
    error = "cannot write " + fresh + " to the disk: " + std::strerror(errno);
    return false;
  }
  const std::string parent = platform::directory_of(out);
  std::error_code ec;
  if (!std::filesystem::exists(out, ec)) {
    if (platform::os_calls().rename(fresh.c_str(), out.c_str()) == 0) {
      const bool synced = swap_reached_disk(parent, out, error);
      // The lock goes with the directory, so that removing it later (a stage that was
      // refused) lets go of it instead of waiting for this run's own lock.
      if (building_lock().path == fresh) building_lock().path = out;
      return synced;
    }
    error = "cannot rename " + fresh + " to " + out + ": " + std::strerror(errno);
    return false;
  }
  if (platform::os_calls().renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, out.c_str(), RENAME_EXCHANGE) == 0) {
    const bool synced = swap_reached_disk(parent, out, error);
    remove_release(fresh);  // now the old release
    return synced;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    error = "cannot exchange " + fresh + " with " + out + ": " + std::strerror(errno);
    return false;
  }
  std::string aside = fresh + ".old";
  if (platform::os_calls().rename(out.c_str(), aside.c_str()) != 0) {
    error = "cannot move " + out + " aside: " + std::strerror(errno);
    return false;
  }
  if (platform::os_calls().rename(fresh.c_str(), out.c_str()) != 0) {
    error = "cannot move " + fresh + " to " + out + ": " + std::strerror(errno);
    platform::os_calls().rename(aside.c_str(), out.c_str());  // the old release goes back
    return false;
  }
  const bool synced = swap_reached_disk(parent, out, error);
  remove_release(aside);
  return synced;
}

void remove_release(const std::string& directory) {
  const bool building = building_lock().lock.held() && building_lock().path == directory;
  let_go_of(directory);
  std::string refusal;
  if (!building && !may_replace(directory, refusal)) return;
  platform::remove_released_directory(directory, RELEASE_WAIT_SECONDS);
}

}  // namespace samapi::release
