// samapi import: a complete SAM data directory from the weekly ULS files, optionally
// the Canadian list and a zip information file, swapped in for OUT when complete.
#include <string>

#include "platform/console.h"
#include "samapi/commands.h"
#include "samapi/import/import_release.h"

namespace samapi {

namespace {

// Reads the command line into an ImportRequest and hands it to import_release, which does the
// whole import. A command line that does not parse prints the usage and gives exit code 2; a
// failed import prints its reason and gives 1. Success prints nothing here and gives 0.
constexpr const char* USAGE =
    "usage: samapi import --uls DIR|l_amat.zip [--canada amateur_delim.zip|.txt] [--zip-info CSV]\n"
    "                     [--include-inactive] [--release STAMP] OUT\n";

bool parse_options(const Arguments& args, import::ImportRequest& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Points at the field that the option fills, so the four options with a value share one branch
    // below; null means the word is something else. A repeated option overwrites the earlier
    // value.
    std::string* value = arg == "--uls"        ? &options.uls
                         : arg == "--canada"   ? &options.canada
                         : arg == "--zip-info" ? &options.zip_info
                         : arg == "--release"  ? &options.release
                                               : nullptr;
    if (value != nullptr) {
      if (i + 1 == args.size()) return false;
      *value = args[++i];
    } else if (arg == "--include-inactive") {
      options.include_inactive = true;
    } else if (!arg.starts_with("--") && options.out.empty()) {
      // OUT is taken once: a second plain word finds it filled and falls through to the refusal.
      options.out = arg;
    } else {
      return false;
    }
  }
  // An empty field counts as not given, so an empty word for --uls or OUT is refused too.
  return !options.uls.empty() && !options.out.empty();
}

int fail(const std::string& message) {
  platform::error_printf("samapi import: %s\n", message.c_str());
  return 1;
}

}  // namespace

int run_import(const Arguments& args) {
  import::ImportRequest options;
  if (!parse_options(args, options)) {
    platform::error_write(USAGE);
    return 2;
  }
  std::string reason;
  if (!import::import_release(options, reason)) return fail(reason);
  return 0;
}

}  // namespace samapi
