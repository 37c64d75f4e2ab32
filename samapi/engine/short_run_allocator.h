// A memory allocator for SQLite in a run that lives for one turn: blocks come from one
// static region, rounded up to a few fixed sizes and reused through a free list of each
// size, so that an allocation is a few instructions where the C library's takes a few
// hundred; what the region cannot hold comes from the C library.
#pragma once

#include <sqlite3.h>

namespace samapi {

// The methods to hand to sqlite3_config(SQLITE_CONFIG_MALLOC, ...).
const sqlite3_mem_methods* short_run_allocator();

}  // namespace samapi
