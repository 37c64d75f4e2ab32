// Directories made and removed whole, through the table of calls (os_calls.h) as every
// other change to the disk is.
#pragma once

#include <string>

namespace platform {

// Makes the directory and those above it that are missing (mode 0777 less the umask);
// true when it exists as a directory afterwards.
bool make_directories(const std::string& host_path);

// Removes the directory and everything in it, links as links (never what they lead
// to); true when nothing of it is left. A path that names no directory is removed as
// a file or link.
bool remove_tree(const std::string& host_path);

}  // namespace platform
