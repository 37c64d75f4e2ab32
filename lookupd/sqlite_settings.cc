// SQLite's settings for many threads each on its own connection.
#include "lookupd/sqlite_settings.h"

#include <sqlite3.h>

namespace lookupd {

void configure_sqlite_for_threads() {
  // SQLITE_MISUSE once SQLite is initialised: the statistics then stay on, and answers
  // cost what they did.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

}  // namespace lookupd
