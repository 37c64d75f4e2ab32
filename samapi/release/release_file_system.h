// The file system a release lives on, for the runs that must say so: a stage has to be
// on the release's own, since the new release links the old one's store and is renamed
// into place, and a full one is named by where it is mounted.
#pragma once

#include <string>

namespace samapi::release {

// Whether path, or where it does not exist yet its nearest parent that does, is on the
// file system of directory.
bool on_same_file_system(const std::string& path, const std::string& directory);

// Where the file system that holds path (or its nearest existing parent) is mounted.
std::string mount_point_of(const std::string& path);

}  // namespace samapi::release
