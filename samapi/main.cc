// The samapi tool: manages which callbook answers under which multiplex id, builds
// SAM data directories from the public licence files, and answers single requests.
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/run_end.h"
#include "samapi/commands.h"
#include "samapi/engine/sqlite_os_calls.h"

namespace {

constexpr const char* USAGE =
    "usage: samapi COMMAND [ARGUMENTS]    (samapi COMMAND --help tells more)\n"
    "  load [--id N] DIR          register the callbook in DIR under multiplex id N (153)\n"
    "  unload [--id N]            remove the callbook of id N\n"
    "  status [--settings FILE]   list the loaded callbooks and what needs mending\n"
    "  query CALLSIGN             look up a callsign\n"
    "  query 'W1A*'               the stations whose callsigns match, one a line\n"
    "  query --record N           fetch record N\n"
    "  query --name LAST [FIRST]  look up a name\n"
    "  query --zip 12345          zip information of a zip code\n"
    "  import --uls DIR|ZIP [--canada FILE] [--zip-info CSV] [--include-inactive]\n"
    "         [--release STAMP] OUT\n"
    "                             build a SAM data directory from the licence files\n"
    "  update [--stage STAGE] [--release STAMP] DIR DAILY.zip ...\n"
    "                             apply daily licence files to the release in DIR\n"
    "  swap STAGE OUT             put the release built in STAGE in place of OUT\n"
    "  refresh [--settings FILE] [--force] [--verbose] | [--settings FILE] --check\n"
    "                             download the licence files and swap in a checked release\n"
    "  generate --records N --seed S [--canada M] [--zip] [--week W] [--daily NAME:K ...] OUT\n"
    "                             write a synthetic callbook in the licence file formats\n"
    "The registry of loaded callbooks is $SAMAPI_REGISTRY, by default\n"
    "/var/lib/samapi/samapi.conf; the lookup programs use the id in $SAMAPI (153).\n";

struct Command {
  const char* name;
  int (*run)(const samapi::Arguments&);
  const char* help;
};

constexpr Command COMMANDS[] = {
    {"load", samapi::run_load,
     "usage: samapi load [--id N] DIR\n"
     "  Registers the callbook in the SAM data directory DIR under multiplex id N (1 to\n"
     "  254, default 153) in the registry, once its database opens. Exit code 0 when\n"
     "  loaded, 2 when DIR holds no callbook or the registry cannot be written.\n"},
    {"unload", samapi::run_unload,
     "usage: samapi unload [--id N]\n"
     "  Removes the callbook of id N (default 153) from the registry. Exit code 0 when\n"
     "  removed, 1 when no callbook was loaded as N.\n"},
    {"status", samapi::run_status,
     "usage: samapi status [--settings FILE]\n"
     "  One line per loaded callbook: id, directory, release stamp, records, and whether\n"
     "  its zip index belongs to the release; then a \"problem:\" line for each thing to\n"
     "  mend (no zip index or one of another release, a release older than 14 days, a\n"
     "  last refresh refused or failed, a last successful refresh older than\n"
     "  MAX_REFRESH_AGE_DAYS in the refresh settings FILE, /etc/brevix/refresh.conf by\n"
     "  default, a registry line that is no \"ID DIRECTORY\", directories left by\n"
     "  unfinished imports). Exit code 0 when all is current, 1 when a problem was found,\n"
     "  2 when no callbook is loaded.\n"},
    {"query", samapi::run_query,
     "usage: samapi query CALLSIGN | PATTERN | --record N | --name LAST [FIRST] | --zip 12345\n"
     "  Asks the callbook of id $SAMAPI (153) one question, as the lookup programs do,\n"
     "  and prints the status and the record. Exit code 0 when found, 1 when not found\n"
     "  (a name search shows the nearest entry), 2 on a usage error or when no callbook\n"
     "  answers. A PATTERN ('W1A*': * any run, ? one character, after at least two\n"
     "  given characters) prints every matching station, one a line.\n"},
    {"import", samapi::run_import,
     "usage: samapi import --uls DIR|l_amat.zip [--canada amateur_delim.zip|.txt]\n"
     "                     [--zip-info CSV] [--include-inactive] [--release STAMP] OUT\n"
     "  Builds a SAM data directory OUT from the FCC ULS amateur files (the weekly\n"
     "  l_amat.zip, or a directory with EN.dat, AM.dat and HD.dat) and, with --canada,\n"
     "  the ISED amateur list. The release is built beside OUT and replaces it only when\n"
     "  complete, readable by every account.\n"
     "  --zip-info CSV        zip code information: ZIP,TEXT lines\n"
     "  --include-inactive    keep expired and cancelled licences\n"
     "  --release STAMP       the release's version stamp, 1 to 17 characters; by\n"
     "                        default \"ULS \" and the date of the weekly files\n"
     "  Run korvel in OUT afterwards: the zip index belongs to one release.\n"},
    {"update", samapi::run_update,
     "usage: samapi update [--stage STAGE] [--release STAMP] DIR l_am_XXX.zip ...\n"
     "  Applies FCC daily files, in the order given, to the release in DIR and puts the\n"
     "  result in place of DIR, or only builds it in STAGE with --stage (for korvel and\n"
     "  then samapi swap).\n"},
    {"swap", samapi::run_swap,
     "usage: samapi swap STAGE OUT\n"
     "  Puts the complete release in STAGE in place of OUT in one exchange; the old\n"
     "  release is removed once no lookup holds it.\n"},
    {"refresh", samapi::run_refresh,
     "usage: samapi refresh [--settings FILE] [--force] [--verbose] | [--settings FILE] --check\n"
     "  Downloads the FCC weekly and daily files and the ISED list when they changed,\n"
     "  builds a release from them, checks it and gives it its zip index, and only then\n"
     "  swaps it in. Settings from FILE (/etc/brevix/refresh.conf); --force takes a\n"
     "  release that keeps fewer of the live release's records than MIN_KEPT_PERCENT.\n"
     "  It prints nothing unless the release was refused or the refresh failed, then\n"
     "  every step and the reason (exit code 1); --verbose also shows the steps of a\n"
     "  refresh that had work to do, and one line when it had none. The package's\n"
     "  brevix-refresh.timer runs it daily; samapi status tells how it went. --check\n"
     "  only reads the settings and names every line it cannot take (exit code 1), or\n"
     "  says all were taken. See /usr/share/doc/brevix/callbook-data.md.\n"},
    {"generate", samapi::run_generate,
     "usage: samapi generate --records N --seed S [--canada M] [--zip] [--week W] [--daily NAME:K ...] OUT\n"
     "  Writes a synthetic callbook of N US licences in the FCC ULS formats into OUT,\n"
     "  the same for the same seed S, for trials and tests; no real person's data.\n"
     "  --canada M            also M Canadian stations in the ISED list format\n"
     "  --zip                 also pack them as l_amat.zip (and amateur_delim.zip)\n"
     "  --week W              the weekly W weeks later: same stations, some changed\n"
     "  --daily NAME:K        also a daily file l_am_NAME.zip of K changes (repeatable)\n"},
};

bool asks_for_help(const char* word) { return std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0; }

int run(int argc, char** argv) {
  samapi::route_sqlite_through_os_calls();
  if (argc >= 2) {
    samapi::Arguments args(argv + 2, argv + argc);
    for (const Command& command : COMMANDS) {
      if (std::strcmp(argv[1], command.name) != 0) continue;
      if (args.size() == 1 && asks_for_help(argv[2])) {
        platform::console_write(command.help);
        platform::end_run(0);
      }
      platform::end_run(command.run(args));
    }
    if (asks_for_help(argv[1]) || std::strcmp(argv[1], "help") == 0) {
      for (const Command& command : COMMANDS) {
        if (argc == 3 && std::strcmp(argv[2], command.name) == 0) {
          platform::console_write(command.help);
          platform::end_run(0);
        }
      }
      platform::console_write(USAGE);
      platform::end_run(0);
    }
    platform::error_printf("samapi: unknown command \"%s\"\n", argv[1]);
  }
  platform::error_write(USAGE);
  platform::end_run(2);
}

}  // namespace

int main(int argc, char** argv) { platform::run_main(argc, argv, run, "samapi", 1); }
