// Many users in dialogue with brevix while `samapi refresh` fetches new weeklies and
// dailies from a licence server on 127.0.0.1 and swaps the releases it builds in under
// them: every answer is one that a release in place gives, and no run hangs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/reliability/reliability_tree.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;
using test_support::ProgramRun;

constexpr int USERS = 40;
constexpr int WEEKS = 3;
constexpr const char* PYTHON = "/usr/bin/python3";

class RefreshDuringDialogues : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(PYTHON)) GTEST_SKIP() << "python3 is not installed";
    for (int week = 0; week < WEEKS; ++week) {
      ProgramRun run;
      run.argv = {test_support::built_program("samapi"),
                  "generate",
                  "--records",
                  "3000",
                  "--seed",
                  "1",
                  "--zip",
                  "--week",
                  std::to_string(week),
                  "--daily",
                  "mon:60",
                  "tue:60",
                  "sun:0",
                  source(week, "")};
      ASSERT_EQ(test_support::run_program(run).exit_code, 0);
    }
    // Callsigns whose records the dailies change, so that each release answers them
    // in its own way.
    const std::vector<std::string> weekly = tree.source_callsigns("w0", 3000);
    const std::set<std::string> in_weekly(weekly.begin(), weekly.end());
    for (const auto& [week, daily] : {std::pair{0, "l_am_mon.zip"}, {0, "l_am_tue.zip"}, {1, "l_am_mon.zip"}}) {
      for (const std::string& call : daily_callsigns(source(week, daily))) {
        if (in_weekly.count(call) == 0 || std::find(callsigns.begin(), callsigns.end(), call) != callsigns.end())
          continue;
        callsigns.push_back(call);
        break;
      }
    }
    ASSERT_EQ(callsigns.size(), 3u);
    zip = tree.source_zip("w0");
    tree.write_white_pages(callsigns);
    ASSERT_EQ(test_support::run_program(tree.tavold_run()).exit_code, 1);

    tree.dir().make_dir("served");
    ProgramRun server;
    server.argv = {PYTHON, std::string(SUITE_SOURCE_DIR) + "/tests/samapi_refresh/licence_server.py",
                   tree.dir().at("served"), "--port-file", tree.dir().at("server.port")};
    ASSERT_EQ(start_program(server, licence_server), 0);
    for (int wait = 0; wait < 100 && !tree.dir().exists("server.port"); ++wait) usleep(100000);
    ASSERT_TRUE(tree.dir().exists("server.port"));
    const std::string base = "http://127.0.0.1:" + tree.dir().read("server.port");
    tree.dir().write("refresh.conf", "LIVE=" + tree.dir().at("bbs/SAM") + "\nCACHE=" + tree.dir().at("cache") +
                                         "\nULS_WEEKLY_URL=" + base + "/l_amat.zip\nULS_DAILY_URL=" + base +
                                         "/l_am_%a.zip\nISED_URL=\nRETRY_SECONDS=0\n"
                                         // Its licence files are of 2025: never stale.
                                         "MAX_REFRESH_AGE_DAYS=36500\n");
  }
  void TearDown() override {
    licence_server.kill_now();
    licence_server.wait();
  }

  std::string source(int week, const std::string& file) const {
    return tree.dir().at("src/w" + std::to_string(week) + (file.empty() ? "" : "/" + file));
  }

  // What the server holds at step s of the weeks: each week's weekly with its empty
  // dailies, then its Monday and its Tuesday.
  void publish(int step) const {
    int week = step / 3, part = step % 3;
    if (part == 0) {
      fs::copy_file(source(week, "l_amat.zip"), tree.dir().at("served/l_amat.zip"),
                    fs::copy_options::overwrite_existing);
      for (const char* day : {"sun", "mon", "tue", "wed", "thu", "fri", "sat"})
        fs::copy_file(source(week, "l_am_sun.zip"), tree.dir().at(std::string("served/l_am_") + day + ".zip"),
                      fs::copy_options::overwrite_existing);
    } else {
      const char* day = part == 1 ? "l_am_mon.zip" : "l_am_tue.zip";
      fs::copy_file(source(week, day), tree.dir().at(std::string("served/") + day),
                    fs::copy_options::overwrite_existing);
    }
  }

  static std::vector<std::string> daily_callsigns(const std::string& archive) {
    ProgramRun run;
    run.argv = {PYTHON, "-c",
                "import sys, zipfile\n"
                "for row in zipfile.ZipFile(sys.argv[1]).read('EN.dat').decode().split('\\r\\n'):\n"
                "    if row: print(row.split('|')[4])\n",
                archive};
    std::vector<std::string> calls;
    std::string output = test_support::run_program(run).output;
    for (std::size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
      calls.push_back(output.substr(start, end - start));
    return calls;
  }

  test_support::ProgramResult refresh() const {
    ProgramRun run;
    run.argv = {test_support::built_program("samapi"), "refresh", "--settings", tree.dir().at("refresh.conf"),
                "--verbose"};
    run.environment = tree.environment();
    return test_support::run_program(run);
  }

  // The dialogue: open, C, three callsigns, Z, the zip code, bye.
  std::vector<std::vector<std::string>> dialogue() const {
    std::vector<std::vector<std::string>> turns = {{}, {"c"}};
    for (const std::string& call : callsigns) turns.push_back({call + "\r"});
    turns.push_back({"z"});
    turns.push_back({zip});
    turns.push_back({"b\r"});
    return turns;
  }

  ReliabilityTree tree;
  platform::ChildProcess licence_server;
  std::vector<std::string> callsigns;
  std::string zip;
};

TEST_F(RefreshDuringDialogues, FortyUsersWhileRefreshesSwapReleasesGetAnswersOfAReleaseInPlace) {
  const std::vector<std::vector<std::string>> turns = dialogue();
  // Every release the steps make, refreshed one after the other, answered alone.
  std::vector<std::set<std::string>> allowed(turns.size());
  for (int step = 0; step < WEEKS * 3; ++step) {
    publish(step);
    test_support::ProgramResult result = refresh();
    ASSERT_EQ(result.exit_code, 0) << result.errors;
    ASSERT_NE(result.errors.find("samapi refresh: updated"), std::string::npos) << result.errors;
    for (std::size_t t = 0; t < turns.size(); ++t) {
      test_support::ProgramResult answer = tree.turn("N0REF", static_cast<int>(t), turns[t]);
      allowed[t].insert(std::to_string(answer.exit_code) + ":" + answer.output);
    }
  }
  // Back to the first week, then the same steps again while the users hold dialogues.
  fs::remove_all(tree.dir().at("bbs/SAM"));
  fs::remove_all(tree.dir().at("cache"));
  publish(0);
  ASSERT_EQ(refresh().exit_code, 0);

  std::atomic<int> swaps{0}, refusals{0}, swaps_among_turns{0};
  std::atomic<bool> users_done{false}, refreshes_done{false};
  std::thread refresher([&] {
    for (int step = 1; step < WEEKS * 3; ++step) {
      publish(step);
      test_support::ProgramResult result = refresh();
      if (result.exit_code == 0 && result.errors.find("samapi refresh: updated") != std::string::npos) {
        ++swaps;
        swaps_among_turns += !users_done;
      } else {
        ++refusals;
      }
    }
    refreshes_done = true;
  });
  std::mutex failures_lock;
  std::vector<std::string> failures;
  std::atomic<int> turns_held{0}, rounds_held{0}, wrong_answers{0};
  std::vector<std::thread> users;
  for (int u = 0; u < USERS; ++u) {
    users.emplace_back([&, u] {
      const std::string call = "N0U" + std::to_string(100 + u);
      // Each user holds the dialogue at least twice and on until the last refresh, so that
      // the refreshes fall among the turns however slow this machine or build is.
      for (int round = 0; round < 2 || !refreshes_done; ++round) {
        ++rounds_held;
        for (std::size_t t = 0; t < turns.size(); ++t) {
          test_support::ProgramResult result = tree.turn(call, static_cast<int>(t), turns[t], std::nullopt, 20);
          ++turns_held;
          const std::string answer = std::to_string(result.exit_code) + ":" + result.output;
          if (allowed[t].count(answer) == 0) {
            ++wrong_answers;
            std::lock_guard<std::mutex> hold(failures_lock);
            failures.push_back(call + " turn " + std::to_string(t) + " unexpected answer:\n" + answer);
          }
          if (result.exit_code != 1) break;
        }
      }
    });
  }
  for (std::thread& user : users) user.join();
  users_done = true;
  refresher.join();
  std::size_t answers = 0;
  for (const std::set<std::string>& turn : allowed) answers += turn.size();

  std::cout << "[reliability] " << USERS << " users in dialogue, " << turns_held << " turns, " << swaps
            << " refreshes swapped a release in (" << swaps_among_turns << " while users were in dialogue), "
            << refusals << " did not, " << answers << " answers allowed over " << turns.size() << " turns, "
            << wrong_answers << " wrong answers\n";
  EXPECT_GE(rounds_held, USERS * 2);
  EXPECT_EQ(turns_held, rounds_held * static_cast<int>(turns.size()));
  EXPECT_EQ(swaps, WEEKS * 3 - 1);
  EXPECT_GT(swaps_among_turns, 0);
  for (const std::string& failure : failures) ADD_FAILURE() << failure;
}

}  // namespace
}  // namespace reliability
