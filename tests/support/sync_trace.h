// Runs a program under strace and checks the order of its file syncs and renames: the
// evidence that what it replaces would survive a power cut whole.
#pragma once

#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace test_support {

// One system call of the trace: its name, the paths it names (file-descriptor paths
// included, made absolute), and whether it succeeded.
struct TracedCall {
  std::string name;
  std::vector<std::string> paths;
  std::string arguments;  // as strace printed them
  bool succeeded = false;
  std::string line;  // the whole call as strace printed it, an interrupted one joined
};

struct SyncTrace {
  bool available = false;  // strace could trace the program
  ProgramResult result;
  std::vector<TracedCall> calls;
};

// Runs the program under strace -f, tracing syncs, renames, opens, removals and
// directory reads.
SyncTrace trace_syncs(const ProgramRun& run);

// The calls of a log written by strace -f -y -o, relative names taken in directory. A
// call that strace split in two ("<unfinished ...>", then "<... name resumed>", other
// processes' calls between) is joined back into one, in the place where it ended.
std::vector<TracedCall> parse_strace_log(const std::string& log, const std::string& directory);

// The checks of one replacement of target (a file or a directory): the successful
// rename onto it, a temporary file created with O_EXCL and O_NOFOLLOW, every sync the
// new content needed before the rename (the file itself; for a
// directory, each of its regular files named in contents and the directory), a sync of
// the target's directory after it, and nothing under the replaced content removed before
// that sync. Returns the faults found, in words; empty when the order holds. Where no
// rename onto target is found, the fault quotes every traced call naming target's file
// name, so that the reason shows in the failure itself.
std::vector<std::string> replacement_faults(const SyncTrace& trace, const std::string& target,
                                            const std::vector<std::string>& contents = {});

}  // namespace test_support
