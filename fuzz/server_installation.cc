// The scratch installation that the lookup-server harnesses share.
#include "fuzz/server_installation.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "common/multiplex_id.h"
#include "fuzz/fuzz_support.h"
#include "samapi/engine/callbook_writer.h"
#include "samapi/engine/registry.h"
#include "server/message_catalogue.h"
#include "server/server_config.h"
#include "tests/support/station_entry.h"

namespace fuzz {

namespace {

void copy_text(char* field, std::size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::strncpy(field, text.c_str(), size - 1);
}

// Seventeen label lines as block 1, then blocks 2 to 28, each line naming its block and
// carrying placeholders, so that reports exercise the expansion too.
std::string small_catalogue() {
  std::string text = "# labels\n";
  for (int i = 1; i <= 17; ++i) text += "Label " + std::to_string(i) + " $U\n";
  for (int block = 2; block <= 28; ++block) {
    text += "# block " + std::to_string(block) + "\n";
    text += "Block " + std::to_string(block) + " $c $V $O $I $$ $W\n";
  }
  return text;
}

samapi::StationEntry station(const char* callsign, const char* last, const char* first, const char* zip) {
  samapi::StationEntry entry = test_support::station(callsign, last, first, "", zip);
  entry.grant = {1996, 2, 29};
  entry.expiry = {2030, 12, 31};
  entry.birth = {1950, 7, 4};
  return entry;
}

// Neighbours of one last name, a Canadian station, a club and zip codes at both ends.
std::vector<samapi::StationEntry> fixture_stations() {
  std::vector<samapi::StationEntry> stations = {
      station("K1AAA", "ZED", "AL", "02134"),         station("W1XYZ", "ZED", "BOB", "02134"),
      station("K1BBB", "SMITH", "JOHN", "02135"),     station("N2CCC", "SMITHSON", "ANN", "10001"),
      station("W9ZZZ", "ADAMS", "JOHN", "99999"),     station("KA0AAA", "ZULU", "ZOE", "00000"),
      station("VE3ABC", "TREMBLAY", "LUC", "K1A0B1"),
  };
  stations[1].middle_initial = "Q";
  stations[2].licence_class = "C";
  return stations;
}

}  // namespace

std::string sam_directory() { return scratch_directory() + "/sam"; }
std::string sam_path(const std::string& name) { return sam_directory() + "/" + name; }

int fixture_station_count() { return static_cast<int>(fixture_stations().size()); }

const char* installation_stamp() { return "FUZZ 2026-01-01\r\n"; }

void ensure_fixture_callbook() {
  static bool written = false;
  if (written) return;
  written = true;
  std::filesystem::create_directories(sam_directory());
  std::unique_ptr<samapi::CallbookWriter> writer = samapi::CallbookWriter::create(sam_directory());
  for (const samapi::StationEntry& entry : fixture_stations()) writer->add_station(entry);
  samapi::ReleaseInfo release;
  release.version_stamp = installation_stamp();
  std::string error;
  if (!writer->finish(release, error)) abort();
  std::string registry = scratch_path("samapi.conf");
  setenv("SAMAPI_REGISTRY", registry.c_str(), 1);
  unsetenv("SAMAPI");
  if (!samapi::write_registry({{common::SAMAPI_DEFAULT_ID, sam_directory()}})) abort();
}

void write_sam_stamp() {
  std::filesystem::create_directories(sam_directory());
  write_scratch_file("sam/samdb1.dat", std::string(installation_stamp()) + "rest of file\n");
}

void set_up_server_run(const std::string& message_file_name, bool write_catalogue) {
  server::ServerConfig& config = server::server_config();
  config = server::ServerConfig{};
  const std::string& scratch = scratch_directory();
  copy_text(config.bbs_init_path, sizeof config.bbs_init_path, scratch + "/INIT.SRV");
  copy_text(config.state_path_prefix, sizeof config.state_path_prefix, scratch + "/");
  copy_text(config.sam_directory, sizeof config.sam_directory, sam_directory());
  copy_text(config.bbs_system_directory, sizeof config.bbs_system_directory, scratch + "/");
  copy_text(config.config_file_name, sizeof config.config_file_name, scratch + "/BREVIX.CFG");
  copy_text(config.bbs_text_c, sizeof config.bbs_text_c, "QTH");
  copy_text(config.bbs_text_V, sizeof config.bbs_text_V, "SYSOP");
  copy_text(config.bbs_text_O, sizeof config.bbs_text_O, "N0BBS");
  copy_text(config.user_text_I, sizeof config.user_text_I, "ANNA");
  copy_text(config.user_text_U, sizeof config.user_text_U, "N0CALL");
  config.zip_page_size = 3;
  config.config_text =
      scratch + "/INIT.SRV\n" + scratch + "/\n" + sam_directory() + "\n3\n" + scratch + "/" + message_file_name + "\n";
  write_scratch_file("BREVIX.CFG", config.config_text);
  if (write_catalogue) write_scratch_file(message_file_name, small_catalogue());
  run_guarded([] { server::open_message_file(); });
}

}  // namespace fuzz
