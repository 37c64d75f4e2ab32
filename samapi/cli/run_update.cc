// samapi update: applies FCC daily files to a release built by samapi import, in place
// or into a stage beside it.
#include <string>

#include "platform/console.h"
#include "samapi/commands.h"
#include "samapi/import/apply_dailies.h"

namespace samapi {

namespace {

constexpr const char* USAGE = "usage: samapi update [--stage STAGE] [--release STAMP] [--whole] DIR l_am_XXX.zip ...\n";

int fail(const std::string& message) {
  platform::error_printf("samapi update: %s\n", message.c_str());
  return 1;
}

}  // namespace

int run_update(const Arguments& args) {
  import::DailiesRequest request;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "--stage" || args[i] == "--release") && i + 1 < args.size()) {
      (args[i] == "--stage" ? request.stage : request.release) = args[i + 1];
      ++i;
    } else if (args[i] == "--whole") {
      request.whole = true;
    } else if (args[i].starts_with("--")) {
      platform::error_write(USAGE);
      return 2;
    } else if (request.directory.empty()) {
      request.directory = args[i];
    } else {
      request.dailies.push_back(args[i]);
    }
  }
  if (request.directory.empty() || request.dailies.empty()) {
    platform::error_write(USAGE);
    return 2;
  }
  std::string reason;
  if (!import::apply_dailies(request, reason)) return fail(reason);
  return 0;
}

}  // namespace samapi
