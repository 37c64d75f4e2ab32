// A run reads one release of a directory that another program replaces whole, as the
// SAM data directory is replaced by a new callbook release. Once pinned, every path into
// the directory resolves through a handle opened at the pin, so a release swapped in
// during the run changes nothing that the run reads; a shared lock on the handle keeps
// the pinned release from being removed under the run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Pins a directory (a DOS or Linux path) for the rest of the run; false, with nothing
// pinned, when it cannot be opened. One directory is pinned at a time; pinning again
// replaces the earlier pin.
bool pin_directory(std::string_view path);

// The handle path ("/proc/self/fd/N") standing for a host directory path when that
// path names the pinned directory, as resolved at the pin or as its real path. Where
// /proc is absent there is none, and the directory is read by its path.
std::optional<std::string> pinned_handle_for(std::string_view host_directory);

// For a program that runs on while releases are swapped: true when the path pinned now
// names another directory than the pinned one (a new release is in place), false while
// it names the same one or names none.
bool pinned_directory_replaced();

// Which directory a path names: for a program that keeps a release open after letting
// go of its pin, to tell when another has been put in the path's place.
struct DirectoryIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const DirectoryIdentity&) const = default;
};

// The pinned directory's identity; nullopt while none is pinned.
std::optional<DirectoryIdentity> pinned_directory_identity();

// The identity of the directory a DOS or Linux path names now; nullopt when it names
// none. While a pin is held, its path resolves to the pinned directory.
std::optional<DirectoryIdentity> directory_identity(std::string_view path);

// For programs that remove a replaced release: waits until no run holds it pinned (at
// most wait_seconds), then removes the directory and everything in it. False when
// something could not be removed.
bool remove_released_directory(const std::string& host_path, int wait_seconds);

// For tests: drops the pin.
void release_pinned_directory();

}  // namespace platform
