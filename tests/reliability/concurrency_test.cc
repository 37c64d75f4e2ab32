// Many users in dialogue with brevix at once while the callbook release is swapped
// under them (samapi import into the same directory) and the zip index rebuilt (korvel):
// every answer is the answer of a release that was in place, no state file is torn and
// no run hangs.
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/reliability/release_fixture.h"

namespace reliability {
namespace {

using test_support::ProgramRun;

constexpr int USERS = 50;
constexpr int TURN_TIMEOUT_SECONDS = 20;

// One turn of the dialogue every user holds: the words typed and the state it is typed in.
struct Turn {
  std::vector<std::string> words;
};

class ConcurrentDialogues : public ReleaseFixture {
 protected:
  // The dialogue: open, C, three callsigns, Z, the zip code, bye.
  std::vector<Turn> dialogue() const {
    std::vector<Turn> turns = {{{}}, {{"c"}}};
    for (std::size_t i = 0; i < 3; ++i) turns.push_back({{callsigns[i * 2 % callsigns.size()] + "\r"}});
    turns.push_back({{"z"}});
    turns.push_back({{zip}});
    turns.push_back({{"b\r"}});
    return turns;
  }

  // The outputs each turn may give: its output in the dialogue held alone under every
  // state of the SAM directory that a swap passes through.
  std::vector<std::set<std::string>> allowed_answers() {
    std::vector<Turn> turns = dialogue();
    std::vector<std::set<std::string>> allowed(turns.size());
    auto hold_alone = [&] {
      for (std::size_t t = 0; t < turns.size(); ++t) {
        test_support::ProgramResult result = tree.turn("N0REF", static_cast<int>(t), turns[t].words);
        allowed[t].insert(std::to_string(result.exit_code) + ":" + result.output);
      }
    };
    for (const Release* release : {&release_a, &release_b}) {
      must_succeed(tree.import_run(release == &release_a ? "A" : "B", release->stamp), 0);
      for (const std::string* index : {&release_a.index, &release_b.index}) {
        tree.dir().write(SAM_INDEX, *index);
        hold_alone();
      }
      std::remove(tree.dir().at(SAM_INDEX).c_str());
      hold_alone();
    }
    back_to_release_a();
    return allowed;
  }
};

// Named after the fault it caught: a run opened the callbook at its first request and
// read samdb1.dat and the date files by path afterwards, so a release swapped in between
// gave one release's record with the other's dates, and korvel could stamp an index with
// one release over another's record numbers.
TEST_F(ConcurrentDialogues, FiftyUsersDuringReleaseSwapsGetAnswersOfAReleaseInPlace) {
  std::vector<std::set<std::string>> allowed = allowed_answers();
  std::vector<Turn> turns = dialogue();

  std::atomic<bool> users_done{false};
  std::atomic<int> swaps{0};
  std::thread swapper([&] {
    bool to_b = true;
    while (!users_done) {
      ProgramRun import = tree.import_run(to_b ? "B" : "A", to_b ? release_b.stamp : release_a.stamp);
      if (test_support::run_program(import).exit_code == 0) ++swaps;
      test_support::run_program(tree.korvel_run());
      to_b = !to_b;
    }
  });

  std::mutex failures_lock;
  std::vector<std::string> failures;
  std::atomic<int> turns_held{0};
  std::atomic<int> wrong_answers{0};
  std::atomic<int> torn_states{0};
  std::vector<std::thread> users;
  for (int u = 0; u < USERS; ++u) {
    users.emplace_back([&, u] {
      std::string call = "N0U" + std::to_string(100 + u);
      for (std::size_t t = 0; t < turns.size(); ++t) {
        test_support::ProgramResult result =
            tree.turn(call, static_cast<int>(t), turns[t].words, std::nullopt, TURN_TIMEOUT_SECONDS);
        ++turns_held;
        std::string answer = std::to_string(result.exit_code) + ":" + result.output;
        std::string state = tree.dir().read("bbs/STATE/" + call);
        bool torn = state.size() != common::DIALOGUE_STATE_SIZE;
        bool wrong = allowed[t].count(answer) == 0;
        torn_states += torn;
        wrong_answers += wrong;
        if (torn || wrong) {
          std::lock_guard<std::mutex> hold(failures_lock);
          failures.push_back(call + " turn " + std::to_string(t) + (torn ? " state file torn" : "") +
                             (wrong ? " unexpected answer:\n" + answer : ""));
          if (wrong)
            for (const std::string& expected : allowed[t]) failures.back() += "\nexpected one of:\n" + expected;
        }
        if (result.exit_code != 1) break;
      }
    });
  }
  for (std::thread& user : users) user.join();
  users_done = true;
  swapper.join();

  std::cout << "[reliability] " << USERS << " concurrent dialogues, " << turns_held << " turns, " << swaps
            << " release swaps, " << wrong_answers << " wrong answers, " << torn_states << " torn state files\n";
  EXPECT_EQ(turns_held, USERS * static_cast<int>(turns.size()));
  EXPECT_GT(swaps, 0);
  for (const std::string& failure : failures) ADD_FAILURE() << failure;
}

}  // namespace
}  // namespace reliability
