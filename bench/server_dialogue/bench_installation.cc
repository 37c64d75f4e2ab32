// Assembling the benchmark's installation; the stations come from a fixed mix so that
// every run of the benchmark measures the same callbook.
#include "bench/server_dialogue/bench_installation.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "bench/server_dialogue/timed_run.h"
#include "samapi/engine/callbook_writer.h"
#include "tests/server_dialogue/index_files.h"

namespace turn_bench {

namespace {

namespace fs = std::filesystem;

std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Distinct calls of four to six characters for i below 14,236,560.
std::string callsign_for(std::uint64_t i) {
  std::string call(1, "KNW"[i % 3]);
  i /= 3;
  if (i % 27 != 0) call += static_cast<char>('A' + i % 27 - 1);
  i /= 27;
  call += static_cast<char>('0' + i % 10);
  i /= 10;
  for (int k = 0; k < 3; ++k, i /= 26) call += static_cast<char>('A' + i % 26);
  return call;
}

// Two or three of twenty syllables: a few thousand last names, SMITH among them, each
// shared by some hundreds of stations, as common names are in a national callbook.
std::string syllables(std::uint64_t r, int count) {
  static const char* const PARTS[] = {"SMI", "TH", "JOHN", "SON", "WIL", "LI", "AMS", "BRO", "WN", "JO",
                                      "NES", "MIL", "LER", "DA", "VIS", "GAR", "CIA", "MAR", "TIN", "EZ"};
  std::string text;
  for (int k = 0; k < count; ++k, r /= 20) text += PARTS[r % 20];
  return text;
}

samapi::StationEntry synthetic_station(std::uint64_t i) {
  const std::uint64_t r = mix(i);
  samapi::StationEntry s;
  s.callsign = callsign_for((i * 7919) % 14'236'560);
  s.licence_class = std::string(1, "EAGPTN"[r % 6]);
  s.last_name = syllables(r >> 8, 2 + static_cast<int>(r % 2));
  s.first_name = syllables(r >> 24, 1 + static_cast<int>((r >> 4) % 2));
  s.middle_initial = (r >> 40) % 3 == 0 ? "" : std::string(1, static_cast<char>('A' + (r >> 44) % 26));
  s.street = std::to_string(1 + (r >> 12) % 9999) + " MAIN ST";
  char zip_text[8];
  std::snprintf(zip_text, sizeof zip_text, "%05u", static_cast<unsigned>((r >> 20) % 40000 + 1000));
  s.zip_text = zip_text;
  s.city = "CITY " + std::to_string((r >> 20) % 5000);
  s.state = "MA";
  s.grant = {1990 + static_cast<int>((r >> 30) % 30), 1 + static_cast<int>((r >> 35) % 12),
             1 + static_cast<int>((r >> 39) % 28)};
  s.expiry = {s.grant.year + 10, s.grant.month, s.grant.day};
  s.birth = {1930 + static_cast<int>((r >> 45) % 70), 1 + static_cast<int>((r >> 50) % 12),
             1 + static_cast<int>((r >> 54) % 28)};
  return s;
}

samapi::StationEntry probe_station() {
  samapi::StationEntry s;
  s.callsign = PROBE_CALLSIGN;
  s.licence_class = "E";
  s.last_name = PROBE_LAST_NAME;
  s.first_name = "JOHN";
  s.middle_initial = "Q";
  s.street = "12 ELM ST";
  s.city = "HARTFORD";
  s.state = "CT";
  s.zip_text = PROBE_ZIP;
  s.grant = {2016, 3, 1};
  s.expiry = {2034, 3, 1};
  s.birth = {1958, 7, 4};
  return s;
}

void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

bool run_tool(const std::vector<std::string>& argv, const std::string& directory, const BenchInstallation& at,
              int expected_exit) {
  TimedResult result = timed_run({argv, directory, at.environment});
  if (result.exit_code == expected_exit) return true;
  std::fprintf(stderr, "%s ended with %d, not %d\n", argv[0].c_str(), result.exit_code, expected_exit);
  return false;
}

bool write_callbook(const std::string& directory, std::uint64_t stations) {
  std::unique_ptr<samapi::CallbookWriter> writer = samapi::CallbookWriter::create(directory);
  for (std::uint64_t i = 0; i < stations; ++i) writer->add_station(synthetic_station(i));
  // Added last, so it wins over a synthetic station that drew the same callsign.
  writer->add_station(probe_station());
  samapi::ReleaseInfo release;
  release.version_stamp = "BENCH 2026-12-20\r\n";
  std::string error;
  if (writer->finish(release, error)) return true;
  std::fprintf(stderr, "callbook write failed: %s\n", error.c_str());
  return false;
}

// One white-pages row for every 15th synthetic station and the probe, as a BBS whose
// users and forwarding partners cover a part of the country.
std::vector<dialogue_fixtures::WhitePagesRow> white_pages_rows(std::uint64_t stations) {
  std::vector<dialogue_fixtures::WhitePagesRow> rows;
  for (std::uint64_t i = 0; i < stations; i += 15) {
    rows.push_back({synthetic_station(i).callsign, "N0BBS.#TEST.USA.NOAM"});
  }
  rows.push_back({PROBE_CALLSIGN, "W1BBS.#CT.USA.NOAM"});
  return rows;
}

}  // namespace

bool build_installation(const std::string& root, std::uint64_t stations, BenchInstallation& at) {
  const fs::path base = fs::absolute(root);
  const fs::path examples = fs::path(SUITE_SOURCE_DIR) / "examples" / "bbs";
  fs::remove_all(base);
  // C:\SAM of the sample BREVIX.CFG.
  fs::create_directories(base / "bbs" / "SAM");
  at.root = base.string();
  at.sam_directory = (base / "bbs" / "SAM").string();
  at.pg_directory = (base / "bbs" / "pg").string();
  at.state_file = (base / "bbs" / "STATE" / "N0CALL").string();
  at.environment = {"PATH=/usr/bin:/bin", "DOS_DRIVE_C=" + (base / "bbs").string(),
                    "DOS_DRIVE_M=" + (fs::path(SUITE_SOURCE_DIR) / "messages").string(),
                    "SAMAPI_REGISTRY=" + (base / "samapi.conf").string()};
  write_file(base / "samapi.conf", "153 " + at.sam_directory + "\n");

  if (!write_callbook(at.sam_directory, stations)) return false;
  if (!run_tool({std::string(SUITE_BIN_DIR) + "/korvel", at.sam_directory}, at.sam_directory, at, 0)) return false;

  fs::create_directories(base / "bbs" / "pg");
  fs::create_directories(base / "bbs" / "STATE");
  fs::create_directories(base / "bbs" / "SYSTEM");
  fs::copy_file(examples / "INIT.SRV", base / "bbs" / "INIT.SRV");
  fs::copy_file(examples / "SYSTEM" / "INF.SYS", base / "bbs" / "SYSTEM" / "INF.SYS");
  fs::copy_file(examples / "pg" / "BREVIX.CFG", base / "bbs" / "pg" / "BREVIX.CFG");
  fs::copy_file(fs::path(SUITE_BIN_DIR) / "brevix", base / "bbs" / "pg" / "brevix");

  const fs::path wp = base / "bbs" / "SYSTEM" / "wp";
  write_file(wp / "TROQ_WP.DAT", dialogue_fixtures::white_pages_data_bytes(white_pages_rows(stations)));
  return run_tool({std::string(SUITE_BIN_DIR) + "/tavold", wp.string()}, wp.string(), at, 1);
}

}  // namespace turn_bench
