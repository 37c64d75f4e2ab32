// samapi swap: puts a staged release (built by import or update --stage, then given its
// TROQZIP.DAT by korvel) in place of the live one in one atomic exchange.
#include "platform/console.h"
#include "platform/dos_file.h"
#include "samapi/commands.h"
#include "samapi/release/release_directory.h"

namespace samapi {

int run_swap(const Arguments& args) {
  if (args.size() != 2) {
    platform::error_write("usage: samapi swap STAGE OUT\n");
    return 2;
  }
  const std::string& stage = args[0];
  const std::string& out = args[1];
  if (!release::is_directory(stage) || !platform::file_exists(stage + "/samdb1.dat")) {
    platform::error_printf("samapi swap: %s holds no release\n", stage.c_str());
    return 1;
  }
  std::string error;
  if (!release::swap_into_place(stage, out, error)) {
    platform::error_printf("samapi swap: %s\n", error.c_str());
    return 1;
  }
  platform::console_printf("Release in %s now live in %s\n", stage.c_str(), out.c_str());
  return 0;
}

}  // namespace samapi
