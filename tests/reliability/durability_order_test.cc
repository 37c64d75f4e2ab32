// Every writer of a file that brevix reads, traced: the new bytes reach the disk before
// the rename that puts them in place, the directory holding the rename is synced after
// it, and a replaced release is removed only then. A power cut at any moment thus
// leaves the old file or the whole new one.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/reliability/release_fixture.h"
#include "tests/support/sync_trace.h"

namespace reliability {
namespace {

class DurabilityOrder : public ReleaseFixture {
 protected:
  std::vector<std::string> release_contents() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(tree.dir().at("bbs/SAM"))) {
      if (entry.is_regular_file()) names.push_back(entry.path().filename());
    }
    return names;
  }
};

TEST_F(DurabilityOrder, EachWriterSyncsBeforeItsRenameAndTheDirectoryAfter) {
  struct Writer {
    const char* name;
    ProgramRun run;
    int exit_code;
    std::string target;
    bool release;
  };
  const std::vector<Writer> writers = {
      {"korvel", tree.korvel_run(), 0, tree.dir().at(SAM_INDEX), false},
      {"tavold", tree.tavold_run(), 1, tree.dir().at("bbs/SYSTEM/wp/TROQ_WP.NDX"), false},
      {"samapi update", tree.update_run("A", release_u.stamp), 0, tree.dir().at("bbs/SAM"), true},
      {"samapi import", tree.import_run("B", release_b.stamp), 0, tree.dir().at("bbs/SAM"), true},
  };
  for (const Writer& writer : writers) {
    test_support::SyncTrace trace = test_support::trace_syncs(writer.run);
    if (!trace.available) GTEST_SKIP() << "strace cannot trace programs here";
    ASSERT_EQ(trace.result.exit_code, writer.exit_code) << writer.name << "\n" << trace.result.errors;
    const std::vector<std::string> contents = writer.release ? release_contents() : std::vector<std::string>{};
    if (writer.release) {
      ASSERT_FALSE(contents.empty());
    }
    for (const std::string& fault : test_support::replacement_faults(trace, writer.target, contents)) {
      ADD_FAILURE() << writer.name << ": " << fault;
    }
  }
}

}  // namespace
}  // namespace reliability
