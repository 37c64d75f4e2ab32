// SQLite's process-wide settings for the daemon, whose answering threads each read the
// callbook on a connection of their own.
#pragma once

namespace lookupd {

// Turns off SQLite's memory statistics: kept, they put every allocation of every
// connection behind one global mutex, which the answering threads then queue for (a
// tenth of the daemon's time at 64 connections). Must come before anything in the
// process uses SQLite; once it has, this does nothing.
void configure_sqlite_for_threads();

}  // namespace lookupd
