// SQLite's process-wide settings for a program that opens one callbook, asks it a
// handful of questions and ends: a lookup server's turn.
#pragma once

namespace samapi {

// Turns off SQLite's lookaside memory and its page-cache bulk allocation. Each is set
// up in full before the first request: 120 KB of lookaside slots and 20 cache pages,
// every page of them touched, where a turn uses a few slots and about ten pages; a page
// fault per 4 KiB made them a quarter of a turn's faults. The run has one thread, so
// SQLite takes no mutex and keeps no memory statistics, and its thousand or so small
// allocations come from short_run_allocator.h. Must come before anything in the
// process uses SQLite; once it has, this does nothing.
void configure_for_short_runs();

}  // namespace samapi
