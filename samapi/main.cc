// The samapi tool: manages which callbook answers under which multiplex id, builds
// SAM data directories from the public licence files, and answers single requests.
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/run_end.h"
#include "samapi/commands.h"

namespace {

constexpr const char* USAGE =
    "usage: samapi COMMAND [ARGUMENTS]\n"
    "  load [--id N] DIR          register the callbook in DIR under multiplex id N (153)\n"
    "  unload [--id N]            remove the callbook of id N\n"
    "  status                     list the loaded callbooks\n"
    "  query CALLSIGN             look up a callsign\n"
    "  query --record N           fetch record N\n"
    "  query --name LAST [FIRST]  look up a name\n"
    "  query --zip 12345          zip information of a zip code\n"
    "  import --uls DIR|ZIP [--canada FILE] [--zip-info CSV] --release STAMP OUT\n"
    "                             build a SAM data directory from the licence files\n"
    "  update [--stage STAGE] DIR DAILY.zip ...\n"
    "                             apply daily licence files to the release in DIR\n"
    "  swap STAGE OUT             put the release built in STAGE in place of OUT\n"
    "  refresh [--settings FILE] [--force]\n"
    "                             download the licence files and swap in a checked release\n"
    "  generate --records N --seed S [--canada M] [--zip] [--week W] [--daily NAME:K ...] OUT\n"
    "                             write a synthetic callbook in the licence file formats\n";

struct Command {
  const char* name;
  int (*run)(const samapi::Arguments&);
};

constexpr Command COMMANDS[] = {
    {"load", samapi::run_load},     {"unload", samapi::run_unload}, {"status", samapi::run_status},
    {"query", samapi::run_query},   {"import", samapi::run_import}, {"update", samapi::run_update},
    {"swap", samapi::run_swap},     {"refresh", samapi::run_refresh},
    {"generate", samapi::run_generate},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2) {
    samapi::Arguments args(argv + 2, argv + argc);
    for (const Command& command : COMMANDS) {
      if (std::strcmp(argv[1], command.name) == 0) platform::end_run(command.run(args));
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
      platform::console_write(USAGE);
      platform::end_run(0);
    }
    platform::error_printf("samapi: unknown command \"%s\"\n", argv[1]);
  }
  platform::error_write(USAGE);
  platform::end_run(2);
}
