// The scratch installation, program launcher and lookups of the reliability tests.
#include "tests/reliability/reliability_tree.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/le_bytes.h"
#include "common/white_pages_format.h"
#include "tests/support/installation.h"

namespace reliability {

namespace fs = std::filesystem;

namespace {

// Block n prints "[Bn]", label line n prints "Ln".
std::string marker_message_file() {
  std::string text = "; labels\n";
  for (int n = 1; n <= 17; ++n) text += "L" + std::to_string(n) + "\n";
  for (int n = 2; n <= 28; ++n) text += "; block " + std::to_string(n) + "\n[B" + std::to_string(n) + "]\n";
  return text;
}

std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, separator)) fields.push_back(field);
  return fields;
}

// The files brevix reads and the places the batch programs write them.
const char* const READ_FILES[] = {
    "bbs/SAM/callbook.sqlite",
    "bbs/SAM/samdb1.dat",
    "bbs/SAM/samdbx.dat",
    "bbs/SAM/samdbi.dat",
    "bbs/SAM/samdbb.dat",
    "bbs/SAM/TROQZIP.DAT",
    "bbs/SYSTEM/wp/TROQ_WP.NDX",
    "bbs/SYSTEM/wp/TROQ_WP.DAT",
    "bbs/SYSTEM/INF.SYS",
    "bbs/INIT.SRV",
    "bbs/SAM/callbook-dailies.sqlite",
};

}  // namespace

server::DialogueState state_in(std::int16_t state) {
  server::DialogueState record;
  record.state = state;
  return record;
}

ReliabilityTree::ReliabilityTree() {
  test_support::InstallationBuilder(dir_.path())
      .brevix("pg", "; reliability installation\nC:\\INIT.SRV\nC:\\STATE\\\nC:\\SAM\n3\nC:\\MSG\\EN.TXT\n")
      .file("bbs/INIT.SRV", "# init\nN0BBS\n1\nFN31PR\nTestville\nC:\\SYSTEM\\\n6\n7\n8\n9\n10\nJean\nN0SYS\n")
      .users("bbs/SYSTEM/INF.SYS", {{"N0CALL", 0, "PAT"}})
      .file("bbs/MSG/EN.TXT", marker_message_file())
      .directory("bbs/STATE")
      .directory("bbs/SYSTEM/wp")
      .registry("registry.conf", "bbs/SAM");
}

std::map<std::string, std::optional<std::string>> ReliabilityTree::environment() const {
  return test_support::installation_environment(dir_.at("bbs"), dir_.at("registry.conf"));
}

void ReliabilityTree::generate_source(const std::string& name, int records, int seed) const {
  test_support::ProgramRun run;
  run.argv = {test_support::built_program("samapi"),
              "generate",
              "--records",
              std::to_string(records),
              "--seed",
              std::to_string(seed),
              "--zip",
              "--daily",
              "mon:" + std::to_string(records / 20),
              "tue:" + std::to_string(records / 20),
              dir_.at("src/" + name)};
  run.environment = environment();
  test_support::ProgramResult result = test_support::run_program(run);
  if (result.exit_code != 0) throw std::runtime_error("samapi generate failed: " + result.errors);
}

test_support::ProgramRun ReliabilityTree::import_run(const std::string& source, const std::string& stamp) const {
  test_support::ProgramRun run;
  run.argv = {test_support::built_program("samapi"),
              "import",
              "--uls",
              dir_.at("src/" + source + "/l_amat.zip"),
              "--release",
              stamp,
              dir_.at("bbs/SAM")};
  run.environment = environment();
  return run;
}

test_support::ProgramRun ReliabilityTree::update_run(const std::string& source, const std::string& stamp,
                                                     const std::string& day) const {
  test_support::ProgramRun run;
  run.argv = {test_support::built_program("samapi"),
              "update",
              "--release",
              stamp,
              dir_.at("bbs/SAM"),
              dir_.at("src/" + source + "/l_am_" + day + ".zip")};
  run.environment = environment();
  return run;
}

test_support::ProgramRun ReliabilityTree::korvel_run() const {
  test_support::ProgramRun run;
  run.argv = {test_support::built_program("korvel"), "."};
  run.working_directory = dir_.at("bbs/SAM");
  run.environment = environment();
  return run;
}

test_support::ProgramRun ReliabilityTree::tavold_run() const {
  test_support::ProgramRun run;
  run.argv = {test_support::built_program("tavold"), dir_.at("bbs/SYSTEM/wp")};
  run.environment = environment();
  return run;
}

void ReliabilityTree::write_white_pages(const std::vector<std::string>& callsigns) const {
  std::string data;
  for (const std::string& call : callsigns) {
    std::string record(common::WHITE_PAGES_RECORD_SIZE, '\0');
    record.replace(0, call.size(), call);
    std::string home = call + ".#HOME";
    record.replace(common::WHITE_PAGES_HOME_BBS_OFFSET, home.size(), home);
    data += record;
  }
  // Neighbours enough that tavold runs long enough to be killed in the middle.
  for (int n = 0; n < 20000; ++n) {
    std::string record(common::WHITE_PAGES_RECORD_SIZE, '\0');
    std::string call = "W" + std::to_string(10000 + n * 4);
    record.replace(0, call.size(), call);
    record.replace(common::WHITE_PAGES_HOME_BBS_OFFSET, 5, "N0BBS");
    data += record;
  }
  dir_.write("bbs/SYSTEM/wp/TROQ_WP.DAT", data);
}

test_support::ProgramResult ReliabilityTree::turn(const std::string& call, int turn_counter,
                                                  const std::vector<std::string>& words,
                                                  const std::optional<server::DialogueState>& state,
                                                  int timeout_seconds) const {
  if (state) {
    std::uint8_t bytes[common::DIALOGUE_STATE_SIZE];
    common::encode_dialogue_state(*state, bytes);
    dir_.write("bbs/STATE/" + call, std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
  }
  test_support::ProgramRun run;
  run.argv = {"./brevix", call, std::to_string(turn_counter), "0", "0"};
  run.argv.insert(run.argv.end(), words.begin(), words.end());
  run.working_directory = dir_.at("pg");
  run.environment = environment();
  run.timeout_seconds = timeout_seconds;
  return test_support::run_program(run);
}

std::vector<std::string> ReliabilityTree::source_callsigns(const std::string& source, std::size_t count) const {
  std::ifstream in(dir_.at("src/" + source + "/EN.dat"));
  std::vector<std::string> callsigns;
  std::string line;
  while (callsigns.size() < count && std::getline(in, line)) {
    std::vector<std::string> fields = split(line, '|');
    if (fields.size() > 4 && !fields[4].empty()) callsigns.push_back(fields[4]);
  }
  return callsigns;
}

std::string ReliabilityTree::source_zip(const std::string& source) const {
  std::ifstream in(dir_.at("src/" + source + "/EN.dat"));
  std::map<std::string, int> counts;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields = split(line, '|');
    if (fields.size() > 18 && fields[18].size() >= 5) ++counts[fields[18].substr(0, 5)];
  }
  auto most =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return most == counts.end() ? "00000" : most->first;
}

Snapshot ReliabilityTree::snapshot() const {
  Snapshot files;
  for (const char* name : READ_FILES)
    if (dir_.exists(name)) files[name] = dir_.read(name);
  return files;
}

std::vector<std::string> ReliabilityTree::stray_files() const {
  std::vector<std::string> stray;
  for (const char* place : {"bbs", "pg"}) {
    for (const auto& entry : fs::recursive_directory_iterator(dir_.at(place))) {
      std::string relative = entry.path().lexically_relative(dir_.path()).string();
      if (entry.is_directory()) {
        if (relative != "bbs/SAM" && relative != "bbs/STATE" && relative != "bbs/SYSTEM" &&
            relative != "bbs/SYSTEM/wp" && relative != "bbs/MSG")
          stray.push_back(relative + "/");
        continue;
      }
      bool known = relative.rfind("bbs/STATE/", 0) == 0 || relative == "bbs/MSG/EN.TXT" || relative == "pg/brevix" ||
                   relative == "pg/BREVIX.CFG" || relative == "bbs/SAM/manifest.txt" ||
                   relative == "bbs/SAM/licences.db" || relative == "bbs/SAM/licences-dailies.db" ||
                   relative == "bbs/SAM/places.txt";
      for (const char* name : READ_FILES) known = known || relative == name;
      if (!known) stray.push_back(relative);
    }
  }
  return stray;
}

int start_program(const test_support::ProgramRun& run, platform::ChildProcess& child) {
  platform::ChildCommand command = test_support::child_command(run);
  command.input = command.output = command.errors = platform::ChildStream::null;
  return child.start(command);
}

}  // namespace reliability
