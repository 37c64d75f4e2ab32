// Child process for the index build. The BBS shows a PG program's standard output to
// the user, so the builder's report goes to /dev/null.
#include "tools/fbbsync/run_tavold.h"

#include "platform/child_process.h"

namespace fbbsync {

int run_tavold(const std::string& tavold_path, const std::string& wp_directory) {
  platform::ChildCommand command;
  command.argv = {tavold_path, wp_directory};
  command.output = platform::ChildStream::null;
  platform::ChildProcess tavold;
  if (tavold.start(command) != 0) return -1;
  return tavold.wait();
}

}  // namespace fbbsync
