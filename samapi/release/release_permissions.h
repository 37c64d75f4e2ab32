// A release is public data that the BBS's account reads: before it is swapped in, its
// directory is made 0755 and its files 0644, whatever the builder's umask and the
// private mode mkdtemp gives a fresh directory.
#pragma once

#include <string>

namespace samapi::release {

// False with a message when the directory or one of its files cannot be opened up.
bool open_release_to_every_account(const std::string& directory, std::string& error);

}  // namespace samapi::release
