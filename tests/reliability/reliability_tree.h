// A whole scratch installation for the reliability tests: a BBS tree with brevix in
// its pg folder, callbook releases built by samapi import from generated licence files,
// the zip index from korvel and the white-pages index from tavold; and the means to
// run, kill and question the programs as a BBS and a sysop's cron would.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "server/dialogue_state.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace reliability {

// The files that a run of brevix reads, by path relative to the tree, with their bytes
// (a file that is absent is not in the map).
using Snapshot = std::map<std::string, std::string>;

class ReliabilityTree {
 public:
  ReliabilityTree();

  const test_support::ScratchDir& dir() const { return dir_; }
  std::map<std::string, std::optional<std::string>> environment() const;

  // Writes licence files of a generated callbook into src/<name> (weekly l_amat.zip and
  // a Monday daily l_am_mon.zip).
  void generate_source(const std::string& name, int records, int seed) const;

  // The command lines of the four batch programs, run from their working directory.
  test_support::ProgramRun import_run(const std::string& source, const std::string& stamp) const;
  // samapi update of the release in place with the daily of day ("mon" or "tue").
  test_support::ProgramRun update_run(const std::string& source, const std::string& stamp,
                                      const std::string& day = "mon") const;
  test_support::ProgramRun korvel_run() const;
  test_support::ProgramRun tavold_run() const;

  // Writes TROQ_WP.DAT with one record per callsign, its home BBS "<CALL>.#HOME", among
  // 20,000 other stations.
  void write_white_pages(const std::vector<std::string>& callsigns) const;

  // One turn of brevix for user call: writes the state file (when state is given),
  // then runs ./brevix CALL TURN 0 0 WORDS... from the pg folder.
  test_support::ProgramResult turn(const std::string& call, int turn_counter, const std::vector<std::string>& words,
                                   const std::optional<server::DialogueState>& state = std::nullopt,
                                   int timeout_seconds = 20) const;

  // Callsigns of the first licences of a generated source (from its EN.dat), and the
  // most common five-digit zip code among them.
  std::vector<std::string> source_callsigns(const std::string& source, std::size_t count) const;
  std::string source_zip(const std::string& source) const;

  Snapshot snapshot() const;
  // Files of the tree that are not part of the installation as built: what a killed
  // program left behind.
  std::vector<std::string> stray_files() const;

 private:
  test_support::ScratchDir dir_;
};

// The state record of a user who is in STATE_CALL, STATE_ZIP and so on.
server::DialogueState state_in(std::int16_t state);

// Starts a program as child without waiting for it, its standard streams on
// /dev/null; 0, or the error number of the failed start. The caller kills it or waits
// for it through child.
int start_program(const test_support::ProgramRun& run, platform::ChildProcess& child);

}  // namespace reliability
