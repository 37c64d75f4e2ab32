// In-process fixture for the dialogue: a scratch installation (message file whose blocks
// print "[Bn]\n" and whose labels print "Ln ", state file, SAM and BBS directories), the
// run-end handler turned into an exception so that a failure report, which ends the run,
// can be caught with its exit code.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/console.h"
#include "samapi/engine/callbook_writer.h"
#include "server/dialogue_state.h"
#include "server/run_context.h"
#include "server/server_config.h"
#include "tests/support/fixture_callbook.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/station_entry.h"

namespace dialogue_fixtures {

// The message file: label lines L1..L17 as block 1, then blocks [B2]..[B28].
std::string marker_message_file();

// Thrown by the test's run-end handler in place of ending the process.
struct DialogueTestRunEnded {
  int code;
};

struct TurnResult {
  int exit_code = -1;
  std::string output;
};

class DialogueTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A callbook of these stations in scratch "sam" (stamp "TEST 2026-12-20\r\n").
  void load_callbook(const std::vector<samapi::StationEntry>& stations);

  // Runs the body as one turn; the output and the exit code the body returns, or that
  // of a failure report that ended the run (-1 when neither came). A body that takes a
  // RunContext is given a fresh one, its state file the scratch "N0CALL", as each run of
  // brevix starts with.
  template <typename Body>
  TurnResult run(Body body) {
    server::RunContext context = fresh_run_context();
    auto call = [&] {
      if constexpr (std::is_invocable_v<Body&, server::RunContext&>) {
        return body(context);
      } else {
        return body();
      }
    };
    TurnResult result;
    platform::ConsoleCapture capture;
    try {
      if constexpr (std::is_same_v<decltype(call()), int>) {
        result.exit_code = call();
      } else {
        call();
      }
    } catch (const DialogueTestRunEnded& ended) {
      result.exit_code = ended.code;
    }
    result.output = capture.output();
    return result;
  }

  // Writes the state file, then dispatches the line in that state and finishes the turn
  // as brevix does.
  TurnResult turn(const server::DialogueState& state, const std::string& line);

  server::RunContext fresh_run_context() const;
  std::optional<server::DialogueState> saved_state() const;
  void write_state(const server::DialogueState& state) const;
  std::string state_file_bytes() const;

  test_support::ScratchDir scratch;
};

using test_support::station;

}  // namespace dialogue_fixtures
