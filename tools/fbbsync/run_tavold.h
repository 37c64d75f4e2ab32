// Runs the white-pages index builder on the adapter's white-pages directory, as a
// child process with its arguments passed directly (no shell).
#pragma once

#include <string>

namespace fbbsync {

// Returns tavold's exit code (1 when the index was written), or -1 when it could not
// be run. Its console report is discarded.
int run_tavold(const std::string& tavold_path, const std::string& wp_directory);

}  // namespace fbbsync
