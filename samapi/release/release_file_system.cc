#include "samapi/release/release_file_system.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>

namespace samapi::release {

namespace {

// The nearest of path and its parents that exists, made absolute, with its device.
std::optional<std::pair<std::filesystem::path, dev_t>> existing(const std::string& path) {
  std::error_code ec;
  std::filesystem::path at = std::filesystem::absolute(path, ec).lexically_normal();
  if (ec) return std::nullopt;
  for (;;) {
    struct stat status {};
    if (stat(at.c_str(), &status) == 0) return std::make_pair(at, status.st_dev);
    if (!at.has_relative_path()) return std::nullopt;
    at = at.parent_path();
  }
}

}  // namespace

bool on_same_file_system(const std::string& path, const std::string& directory) {
  const auto one = existing(path), other = existing(directory);
  return one && other && one->second == other->second;
}

std::string mount_point_of(const std::string& path) {
  auto at = existing(path);
  if (!at) return path;
  std::filesystem::path mount = at->first;
  while (mount.has_relative_path()) {
    struct stat status {};
    if (stat(mount.parent_path().c_str(), &status) != 0 || status.st_dev != at->second) break;
    mount = mount.parent_path();
  }
  return mount.string();
}

}  // namespace samapi::release
