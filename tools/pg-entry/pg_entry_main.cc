// The PG entry of the callbook service for the Linux BBS, installed in the BBS's pg
// directory under the lower-case name brevix: it brings the suite's copies of the BBS's
// files up to date, as fbbsync does, and then holds the turn itself, as brevix started
// by the path $BREVIX with the arguments the BBS gave, unchanged: brevix finds its
// BREVIX.CFG beside that path. Doing both in one process spares every turn a shell and
// a second program start, which would cost more than the turn's own work.
//
// Settings: the file named by $BREVIX_PG_CONF, else brevix.conf beside the entry (a
// BBS's own), else /etc/brevix/pg-entry.conf; see pg_settings.h for their form.
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/environment.h"
#include "platform/run_end.h"
#include "server/brevix_process.h"
#include "tools/fbbsync/synchronise.h"
#include "tools/pg-entry/pg_settings.h"

namespace {

constexpr const char* SYSTEM_SETTINGS = "/etc/brevix/pg-entry.conf";

pg_entry::PgSettings load_settings(const char* argv0) {
  pg_entry::PgSettings settings;
  const std::string own = platform::get_environment("BREVIX_PG_CONF").value_or(std::string(argv0) + ".conf");
  if (pg_entry::read_pg_settings(own, settings) < 0) pg_entry::read_pg_settings(SYSTEM_SETTINGS, settings);
  return settings;
}

// The BBS always passes a callsign first, which "--help" can never be.
constexpr const char* HELP =
    "usage: brevix CALL-SSID LEVEL FLAGS RECORD [WORDS...]   (as the BBS runs it)\n"
    "  The PG entry of the callbook service, linked into the BBS's pg directory as\n"
    "  brevix (brevix-setup-fbb does that). On every line a user types it brings the\n"
    "  lookup server's copies of the BBS's files up to date, as fbbsync does, and then\n"
    "  answers the line as brevix started as $BREVIX with the same arguments would.\n"
    "  Settings: $BREVIX_PG_CONF, else brevix.conf beside the link, else\n"
    "  /etc/brevix/pg-entry.conf (FBBCONF, SYSDIR, BREVIX, TAVOLD, export NAME=value).\n"
    "  See brevix(8).\n";

// A failed sync leaves the previous copies in place and brevix runs on them; the
// reasons go to standard error, which the BBS keeps in its log, away from the user.
void synchronise_copies(const pg_entry::PgSettings& settings) {
  std::string out = settings.system_directory;
  if (!out.empty() && out.back() != '/') out += '/';
  try {
    fbbsync::synchronise({settings.fbb_conf, out, settings.tavold});
  } catch (const std::bad_alloc&) {
    platform::error_write("brevix PG entry: out of memory while bringing the BBS's files up to date\n");
  } catch (const std::exception& failure) {
    platform::error_printf("brevix PG entry: %s while bringing the BBS's files up to date\n", failure.what());
  }
  platform::console_flush();
}

int run(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    platform::console_write(HELP);
    platform::end_run(0);
  }
  pg_entry::PgSettings settings = load_settings(argv[0]);
  synchronise_copies(settings);

  for (const auto& [name, value] : settings.exported) setenv(name.c_str(), value.c_str(), 1);
  std::vector<const char*> arguments;
  arguments.push_back(settings.brevix.c_str());
  for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
  arguments.push_back(nullptr);
  // The turn starts from what a brevix process of its own would know: nothing the sync
  // looked up carries over.
  platform::forget_found_directories();
  server::run_brevix_process(argc, arguments.data());
}

}  // namespace

int main(int argc, char** argv) { platform::run_main(argc, argv, run, "brevix PG entry", 0); }
