// Fuzz target: whole turns of the lookup server in process, from a hostile state file
// and a hostile command line (turn counter, INF.SYS record number, callsign and the
// user's words), over a complete scratch installation with callbook and indexes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/le_bytes.h"
#include "common/zip_index_format.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/server_installation.h"
#include "platform/run_end.h"
#include "server/brevix_run.h"
#include "tests/support/installation.h"

namespace {

// TROQZIP.DAT of the fixture callbook: each record filed under its own zip code.
std::string fixture_zip_index() {
  const std::int32_t zips[] = {2134, 2134, 2135, 10001, 99999, 0, 0};
  std::string file(static_cast<std::size_t>(common::ZIP_RECORD_LIST_OFFSET), '\0');
  std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(file.data());
  common::encode_zip_index_header(fuzz::installation_stamp(), bytes);
  std::vector<std::int32_t> list;
  // Counted once: each count builds the fixture's stations anew, and a count per zip
  // code made the harness's set-up outlast libFuzzer's timeout on a busy machine.
  const std::int32_t station_count = fuzz::fixture_station_count();
  for (std::int32_t z = 0; z < common::ZIP_CODE_COUNT; ++z) {
    common::store_i32(bytes + common::zip_start_entry_offset(z), static_cast<std::int32_t>(list.size()));
    for (std::int32_t n = 0; n < station_count; ++n)
      if (zips[n] == z) list.push_back(n);
  }
  for (std::int32_t n : list) {
    std::uint8_t entry[4];
    common::store_i32(entry, n);
    file.append(reinterpret_cast<const char*>(entry), 4);
  }
  return file;
}

void write_installation() {
  fuzz::ensure_fixture_callbook();
  fuzz::set_up_server_run();
  const std::string& scratch = fuzz::scratch_directory();
  std::string init = "# init\n1\n2\n3\nQTH\n" + scratch + "/\n6\n7\n8\n9\n10\nSysop\nN0SYS\n";
  std::string record(194, '\0');
  record.replace(0, 5, "K1AAA");
  record.replace(32, 5, "N0BBS");
  std::string entry(11, '\0');
  entry.replace(0, 5, "K1AAA");
  test_support::InstallationBuilder(scratch)
      .file("INIT.SRV", init)
      .users("INF.SYS", {{"N0CALL", 0, "ANNA"}, {"N0CALL", 0, "ANNA"}})
      .file("sam/TROQZIP.DAT", fixture_zip_index())
      .file("wp/TROQ_WP.DAT", record)
      .file("wp/TROQ_WP.NDX", entry);
}

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    words.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

}  // namespace

// Input: the state file, the user's line (split at blanks into words), the turn
// counter, the INF.SYS record number and the callsign, separated as split_input says.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool installed = false;
  if (!installed) {
    write_installation();
    installed = true;
  }
  fuzz::InputPieces input = fuzz::split_input(data, size);
  fuzz::write_scratch_file("N0CALL", input.pieces[0]);
  std::string program = fuzz::scratch_path("BREVIX.EXE");
  std::string callsign = input.pieces[4].empty() ? "N0CALL" : input.pieces[4];
  std::vector<std::string> arguments = {program, callsign, input.pieces[2], "0", input.pieces[3]};
  if (!input.pieces[1].empty())
    for (const std::string& word : words_of(input.pieces[1])) arguments.push_back(word);
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  fuzz::run_guarded([&] { platform::end_run(server::brevix_run(static_cast<int>(arguments.size()), argv.data())); });
  return 0;
}
