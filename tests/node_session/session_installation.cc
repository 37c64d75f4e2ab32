// The scratch installation of the brevix-session tests.
#include "tests/node_session/session_installation.h"

#include <filesystem>

#include "tests/server_dialogue/index_files.h"
#include "tests/support/fixture_callbook.h"
#include "tests/support/installation.h"

namespace node_session_test {

namespace {

// Builds a working installation under one scratch directory and makes the command lines that run
// sessions in it. The constructor writes the files in dependency order: the callbook yields the
// registry path that both index builds and settings() use, and settings() comes last. A test may
// then call settings() between runs, since session_run() only names session.conf by path and run()
// executes what session_run() returns.
const std::filesystem::path SOURCE_DIR = SUITE_SOURCE_DIR;

samapi::StationEntry station(const std::string& callsign, const std::string& first, const std::string& last) {
  samapi::StationEntry s;
  s.callsign = callsign;
  s.licence_class = "E";
  s.first_name = first;
  s.last_name = last;
  s.street = "12 ELM ST";
  s.city = "HARTFORD";
  s.state = "CT";
  s.zip_text = "06111";
  s.grant = {2016, 3, 1};
  s.expiry = {2034, 3, 1};
  return s;
}

}  // namespace

SessionInstallation::SessionInstallation() {
  test_support::InstallationBuilder(dir_.path())
      .brevix("pg", dir_.at("session/INIT.SRV") + "\n" + dir_.at("state/") + "\n" + dir_.at("sam") + "\n10\n" +
                        (SOURCE_DIR / "messages" / "ENGLISH.TXT").string() + "\n" +
                        (SOURCE_DIR / "messages" / "FRENCH.TXT").string() + "\n")
      .directory("session")
      .directory("state");
  // Only these two callsigns have names to be found. A login by another, such as N0NEW, is still
  // accepted, but is greeted with an empty name.
  test_support::FixtureCallbook callbook = test_support::make_fixture_callbook(
      dir_, "sam", {station("K1ABC", "JOHN", "SMITH"), station("N1QRS", "MARY ANN", "SMITH")});
  registry_file_ = callbook.registry_file;
  test_support::build_index("korvel", callbook.sam_directory, callbook.sam_directory, registry_file_, 0);
  // The data file has to be on disk before tavold indexes its directory.
  dir_.write("wp/TROQ_WP.DAT", dialogue_fixtures::white_pages_data_bytes({{"K1ABC", "W1BBS.#CT.USA.NOAM"}}));
  test_support::build_index("tavold", dir_.at("wp"), dir_.path(), registry_file_, 1);
  // No WHITE_PAGES line is written here, so a test that wants the link adds one through
  // settings().
  settings({});
}

// The whole file is replaced, so lines from an earlier call do not carry over. An extra QTH= line
// follows the QTH=Testville line and does not remove it.
void SessionInstallation::settings(const std::vector<std::string>& extra_lines) const {
  std::string text =
      "# session.conf of the test installation\n"
      "BREVIX=" +
      dir_.at("pg/brevix") +
      "\n"
      "SYSDIR=" +
      dir_.at("session") +
      "\n"
      "QTH=Testville\n"
      "SYSOP_NAME='Jean Luc'\n"
      "SYSOP_CALL=N0SYS\n"
      "export SAMAPI_REGISTRY=" +
      registry_file_ + " SAMAPI=153\n";
  for (const std::string& line : extra_lines) text += line + "\n";
  dir_.write("session.conf", text);
}

test_support::ProgramResult SessionInstallation::run(const std::vector<std::string>& arguments,
                                                     const std::string& input) const {
  return test_support::run_program(session_run(arguments, input));
}

test_support::ProgramRun SessionInstallation::session_run(const std::vector<std::string>& arguments,
                                                          const std::string& input) const {
  test_support::ProgramRun run;
  // The caller's arguments go after --config and its path, giving for example --config, path,
  // --call, K1ABC.
  run.argv = {test_support::built_program("brevix-session"), "--config", dir_.at("session.conf")};
  run.argv.insert(run.argv.end(), arguments.begin(), arguments.end());
  // The settings file alone must bring what brevix needs.
  run.environment = {{"SAMAPI_REGISTRY", std::nullopt}, {"SAMAPI", std::nullopt}};
  run.standard_input = input;
  return run;
}

}  // namespace node_session_test
