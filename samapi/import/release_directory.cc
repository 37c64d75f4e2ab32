// Linux renameat2 with RENAME_EXCHANGE does the swap; on a file system without it the
// old release is renamed aside first, leaving a moment with no release at out.
#include "samapi/import/release_directory.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace samapi::import {

namespace {

std::string without_trailing_slash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

bool is_directory(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

std::string make_fresh_sibling(const std::string& out, std::string& error) {
  std::string pattern = without_trailing_slash(out) + ".new-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) {
    error = "cannot create a directory beside " + out + ": " + std::strerror(errno);
    return "";
  }
  return name.data();
}

bool swap_into_place(const std::string& fresh, const std::string& out_path, std::string& error) {
  std::string out = without_trailing_slash(out_path);
  std::error_code ec;
  if (!std::filesystem::exists(out, ec)) {
    if (rename(fresh.c_str(), out.c_str()) == 0) return true;
    error = "cannot rename " + fresh + " to " + out + ": " + std::strerror(errno);
    return false;
  }
  if (!is_directory(out)) {
    error = out + " exists and is not a directory";
    return false;
  }
  if (renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, out.c_str(), RENAME_EXCHANGE) == 0) {
    remove_release(fresh);  // now the old release
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    error = "cannot exchange " + fresh + " with " + out + ": " + std::strerror(errno);
    return false;
  }
  std::string aside = fresh + ".old";
  if (rename(out.c_str(), aside.c_str()) != 0) {
    error = "cannot move " + out + " aside: " + std::strerror(errno);
    return false;
  }
  if (rename(fresh.c_str(), out.c_str()) != 0) {
    error = "cannot move " + fresh + " to " + out + ": " + std::strerror(errno);
    rename(aside.c_str(), out.c_str());  // the old release goes back
    return false;
  }
  remove_release(aside);
  return true;
}

void remove_release(const std::string& directory) {
  std::error_code ec;
  std::filesystem::remove_all(directory, ec);
}

}  // namespace samapi::import
