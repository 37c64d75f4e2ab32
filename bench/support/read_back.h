// Programs in the state a sysop's installed programs are in: written once, long since
// dropped from the page cache and read back by exec. A program the benchmark has just
// written (or copied) has its pages cached as the write left them, which starts it
// measurably faster than exec reading it back, and would flatter the subject.
#pragma once

#include <string>

namespace bench_support {

// Copies program into directory under its own name (or name), syncs the copy and drops
// its pages from the page cache (posix_fadvise DONTNEED), so that its next start reads
// it back from the disk. Returns the copy's path, or "" with a message on the error
// stream.
std::string read_back_copy(const std::string& program, const std::string& directory, const std::string& name = "");

// The machine's load averages as /proc/loadavg gives them, for the figures' record.
std::string machine_load();

}  // namespace bench_support
