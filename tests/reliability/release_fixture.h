// The fixture of the tests that swap and break releases: an installation with two
// imported releases A and B and an update U of A, the bytes of each release's files and
// the answers brevix gives under each, so that an answer seen later can be matched to
// the release that was in place.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "tests/reliability/reliability_tree.h"

namespace reliability {

using test_support::ProgramRun;

inline constexpr const char* SAM_INDEX = "bbs/SAM/TROQZIP.DAT";

inline int kills_per_program() {
  const char* text = std::getenv("RELIABILITY_KILLS");
  return text != nullptr ? std::atoi(text) : 25;
}

// The SAM files of a release, without the zip index that korvel adds beside them.
inline Snapshot release_files(const Snapshot& all) {
  Snapshot files;
  for (const auto& [name, bytes] : all)
    if (name.rfind("bbs/SAM/", 0) == 0 && name != SAM_INDEX) files[name] = bytes;
  return files;
}

class ReleaseFixture : public ::testing::Test {
 protected:
  struct Release {
    std::string stamp;
    Snapshot files;
    std::string index;
    std::vector<std::string> call_answers;
    std::string zip_page;
  };

  void SetUp() override {
    tree.generate_source("A", 3000, 1);
    tree.generate_source("B", 3000, 2);
    for (const char* source : {"A", "B"})
      for (const std::string& call : tree.source_callsigns(source, 3)) callsigns.push_back(call);
    zip = tree.source_zip("A");
    tree.write_white_pages(callsigns);
    must_succeed(tree.tavold_run(), 1);

    release_a = build_release(tree.import_run("A", "REL A 2026-01-04"), "REL A 2026-01-04");
    release_b = build_release(tree.import_run("B", "REL B 2026-01-11"), "REL B 2026-01-11");
    // B's callbook beside A's index: the refusal of a stale index; and no index at all.
    tree.dir().write(SAM_INDEX, release_a.index);
    stale_zip_page = zip_answer();
    std::remove(tree.dir().at(SAM_INDEX).c_str());
    absent_zip_page = zip_answer();
    must_succeed(tree.import_run("A", release_a.stamp), 0);
    must_succeed(tree.update_run("A", "REL U 2026-01-05"), 0);
    release_u = capture_release("REL U 2026-01-05");
    back_to_release_a();
  }

  void must_succeed(const ProgramRun& run, int expected_exit) {
    test_support::ProgramResult result = test_support::run_program(run);
    ASSERT_EQ(result.exit_code, expected_exit) << run.argv[0] << " " << run.argv[1] << "\n"
                                               << result.output << result.errors;
  }

  std::string call_answer(const std::string& call) {
    test_support::ProgramResult result = tree.turn("N0CALL", 2, {call}, state_in(server::STATE_CALL));
    return std::to_string(result.exit_code) + ":" + result.output;
  }
  std::string zip_answer() {
    test_support::ProgramResult result = tree.turn("N0CALL", 2, {zip}, state_in(server::STATE_ZIP));
    return std::to_string(result.exit_code) + ":" + result.output;
  }

  Release capture_release(const std::string& stamp) {
    Release release;
    release.stamp = stamp;
    must_succeed(tree.korvel_run(), 0);
    Snapshot all = tree.snapshot();
    release.files = release_files(all);
    release.index = all[SAM_INDEX];
    for (const std::string& call : callsigns) release.call_answers.push_back(call_answer(call));
    release.zip_page = zip_answer();
    return release;
  }
  Release build_release(const ProgramRun& import, const std::string& stamp) {
    must_succeed(import, 0);
    return capture_release(stamp);
  }
  void back_to_release_a() {
    must_succeed(tree.import_run("A", release_a.stamp), 0);
    must_succeed(tree.korvel_run(), 0);
    ASSERT_EQ(tree.snapshot()[SAM_INDEX], release_a.index);
  }

  // Milliseconds of one whole run of the program, so that kills spread over all of it.
  int run_length_ms(const ProgramRun& run) {
    auto start = std::chrono::steady_clock::now();
    test_support::run_program(run);
    auto length = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return static_cast<int>(length.count()) + 1;
  }

  // Starts the program, kills it after a random delay within its run length; true
  // when the kill came before the program ended on its own.
  bool kill_at_random_point(const ProgramRun& run, int length_ms) {
    std::uniform_int_distribution<int> delay_us(0, length_ms * 1000);
    platform::ChildProcess child;
    if (start_program(run, child) != 0) {
      ADD_FAILURE() << "cannot start " << run.argv[0];
      return false;
    }
    usleep(static_cast<useconds_t>(delay_us(random)));
    child.kill_now();
    return child.wait() == -1;
  }

  // The release whose callbook files are in place, or nullptr when they match none.
  const Release* release_in_place(const std::vector<const Release*>& candidates) {
    Snapshot files = release_files(tree.snapshot());
    for (const Release* release : candidates)
      if (files == release->files) return release;
    return nullptr;
  }

  // Every lookup answers as the release in place with the index in place.
  void expect_answers_of(const Release& release, const std::string& context) {
    for (std::size_t i = 0; i < callsigns.size(); ++i)
      EXPECT_EQ(call_answer(callsigns[i]), release.call_answers[i]) << context << ", callsign " << callsigns[i];
    Snapshot all = tree.snapshot();
    std::string expected_zip = absent_zip_page;
    if (all.count(SAM_INDEX) != 0) expected_zip = all[SAM_INDEX] == release.index ? release.zip_page : stale_zip_page;
    EXPECT_EQ(zip_answer(), expected_zip) << context << ", zip " << zip;
  }

  // Files a killed run left behind (temporary files, stage directories) are counted,
  // not failed: they are the next run's to clean up, and brevix never reads them.
  void report(const char* program, int kills, int interrupted, int damaged, int leftovers) {
    std::cout << "[reliability] " << program << ": " << kills << " kills, " << interrupted << " interrupted mid-run, "
              << damaged << " left damaged files, " << leftovers << " leftover files seen after kills, "
              << tree.stray_files().size() << " still there at the end\n";
  }

  ReliabilityTree tree;
  std::mt19937 random{20261222};
  std::vector<std::string> callsigns;
  std::string zip;
  Release release_a, release_b, release_u;
  std::string stale_zip_page, absent_zip_page;
};

}  // namespace reliability
