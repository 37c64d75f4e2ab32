// SQLite's process-wide settings for a run of a few lookups.
#include "samapi/engine/short_run_settings.h"

#include <sqlite3.h>

#include "samapi/engine/short_run_allocator.h"

namespace samapi {

void configure_for_short_runs() {
  // Both return SQLITE_MISUSE once SQLite is initialised; the defaults then stay, and a
  // run only costs what it did.
  sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 0, 0);
  sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
  sqlite3_config(SQLITE_CONFIG_SINGLETHREAD);
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  sqlite3_config(SQLITE_CONFIG_MALLOC, short_run_allocator());
}

}  // namespace samapi
