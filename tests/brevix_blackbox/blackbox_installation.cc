// The scratch installation of the whole-dialogue tests and the session runner.
#include "tests/brevix_blackbox/blackbox_installation.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/server_dialogue/index_files.h"
#include "tests/support/fixture_callbook.h"
#include "tests/support/installation.h"

namespace blackbox_test {

namespace {

// The root for the message files, the sample INIT.SRV and the kept transcripts, set by the build
// through a macro.
const std::filesystem::path SOURCE_DIR = SUITE_SOURCE_DIR;

// All nine arguments are strings told apart only by position, so two of them swapped still
// compile. The dates are the same for each station until the caller overwrites them.
samapi::StationEntry entry(const std::string& callsign, const std::string& licence_class, const std::string& first,
                           const std::string& initial, const std::string& last, const std::string& street,
                           const std::string& city, const std::string& state, const std::string& zip) {
  samapi::StationEntry s;
  s.callsign = callsign;
  s.licence_class = licence_class;
  s.first_name = first;
  s.middle_initial = initial;
  s.last_name = last;
  s.street = street;
  s.city = city;
  s.state = state;
  s.zip_text = zip;
  // Widened the same from 2026 to 2034 (expiry forward, grant and birth back), so the
  // displays hold without faketime too within those years.
  s.grant = {2016, 3, 1};
  s.expiry = {2034, 3, 1};
  s.birth = {1958, 7, 4};
  return s;
}

// Four of the six stations share zip 06111, which gives the zip browse its two pages, and three
// last names begin with SMITH for the name search. VE3ABC has a Canadian postal code in the zip
// field. Changing an entry can change the kept transcripts.
std::vector<samapi::StationEntry> stations() {
  samapi::StationEntry smith = entry("K1ABC", "E", "JOHN", "Q", "SMITH", "12 ELM ST", "HARTFORD", "CT", "06111");
  samapi::StationEntry junior = entry("KB1XYZ", "A", "ROBERT", "", "SMITH JR", "4 OAK AVE", "HARTFORD", "CT", "06111");
  samapi::StationEntry jane = entry("N1QRS", "G", "JANE", "", "SMITH", "9 PINE RD", "HARTFORD", "CT", "06111");
  jane.note = "EX KA1ZZZ";
  jane.grant = {2021, 11, 15};
  jane.birth = {1990, 2, 28};
  samapi::StationEntry club = entry("W1AW", "C", "ARRL", "", "HQ STATION", "225 MAIN ST", "NEWINGTON", "CT", "06111");
  samapi::StationEntry canada =
      entry("VE3ABC", "A", "ALICE", "B", "TREMBLAY", "1 RUE PRINCIPALE", "OTTAWA", "ON", "K1A0B1");
  samapi::StationEntry jones = entry("K2DEF", "T", "PETER", "", "JONES", "77 BROADWAY", "NEW YORK", "NY", "10001");
  return {smith, junior, jane, club, canada, jones};
}

// Binary mode keeps line ends as they are on disk, which byte-for-byte comparison needs. A file
// that cannot be opened gives an empty string, not an error.
std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// The steps depend on each other: the folders and configuration come first, then the callbook,
// then the indexes built from data already on disk.
BlackboxInstallation::BlackboxInstallation() : message_directory_((SOURCE_DIR / "messages").string()) {
  test_support::InstallationBuilder(dir_.path())
      .brevix("bbs/pg",
              "; whole-dialogue test installation\n"
              "C:\\INIT.SRV\n"
              "C:\\STATE\\\n"
              "C:\\SAM\n"
              "3\n"
              "M:\\ENGLISH.TXT\n"
              "M:\\FRENCH.TXT\n")
      .file("bbs/INIT.SRV", file_text(SOURCE_DIR / "examples" / "bbs" / "INIT.SRV"))
      .users("bbs/SYSTEM/INF.SYS", {{"N0CALL", 0, "Pat"}, {"VE2XYZ", 1, "Jacques"}})
      .directory("bbs/STATE");

  // korvel reads the finished callbook, so this has to come before its run. The registry path is
  // kept because each session needs it in its environment.
  test_support::FixtureCallbook callbook = test_support::make_fixture_callbook(dir_, "bbs/SAM", stations());
  registry_file_ = callbook.registry_file;
  test_support::build_index("korvel", callbook.sam_directory, callbook.sam_directory, registry_file_, 0);

  // Written before tavold runs, since tavold indexes it. K1ABC and VE3ABC are also in the
  // callbook, G4XYZ is here only, and W1AW is in the callbook only, so lookups with and without
  // white pages both occur.
  dir_.write(
      "bbs/SYSTEM/wp/TROQ_WP.DAT",
      dialogue_fixtures::white_pages_data_bytes(
          {{"K1ABC", "W1BBS.#CT.USA.NOAM"}, {"VE3ABC", "VE3BBS.#ON.CAN.NOAM"}, {"G4XYZ", "GB7BBS.#23.GBR.EURO"}}));
  test_support::build_index("tavold", dir_.at("bbs/SYSTEM/wp"), dir_.path(), registry_file_, 1);
}

test_support::ProgramResult BlackboxInstallation::session(const std::string& callsign, const std::string& record,
                                                          const std::string& lines) const {
  // Drive M: is mapped to message_directory_ at each run, so a change made by own_message_files
  // reaches the next session without touching BREVIX.CFG.
  test_support::ProgramRun run;
  // The literals are wrapped in std::string because a braced list in a range-for needs one element
  // type.
  for (const std::string& word :
       {test_support::built_program("pgrun"), std::string("--call"), callsign, std::string("--record"), record,
        std::string("--bbs"), dir_.at("bbs"), dir_.at("bbs/pg/brevix")}) {
    run.argv.push_back(word);
  }
  // faketime works by preloading a library, which AddressSanitizer refuses unless told
  // that its run-time need not come first; the setting is ignored by other builds.
  run.environment = {{"DOS_DRIVE_M", message_directory_},
                     {"SAMAPI_REGISTRY", registry_file_},
                     {"SAMAPI", std::nullopt},
                     {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
  // Called after the environment is assigned, as a later assignment would drop any entry added
  // here.
  test_support::fake_clock(run, "2026-12-20 12:00:00");
  run.standard_input = lines;
  return test_support::run_program(run);
}

// Until this is called, sessions read the message files in the source tree, so a test that edits
// texts must call it first and edit only the copies.
std::string BlackboxInstallation::own_message_files() {
  // These names must match the M: paths written to BREVIX.CFG by the constructor.
  for (const char* name : {"ENGLISH.TXT", "FRENCH.TXT"}) {
    dir_.write(std::string("messages/") + name, file_text(SOURCE_DIR / "messages" / name));
  }
  message_directory_ = dir_.at("messages");
  return message_directory_;
}

// A missing transcript reads as empty text, so a test comparing real output with it fails.
std::string expected_transcript(const std::string& file_name) {
  return file_text(SOURCE_DIR / "tests" / "brevix_blackbox" / file_name);
}

}  // namespace blackbox_test
