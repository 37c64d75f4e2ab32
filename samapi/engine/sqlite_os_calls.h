// SQLite writes its files with its own calls into Linux; a program that writes
// callbooks hands those calls to platform/os_calls.h's table instead, so that a failing
// disk reaches SQLite's writes as it reaches the suite's own. SQLite's fsync cannot be
// handed over: its own layer makes that call directly.
#pragma once

namespace samapi {

// Once, before the process opens any database: SQLite's table may not change while a
// database is open.
void route_sqlite_through_os_calls();

}  // namespace samapi
