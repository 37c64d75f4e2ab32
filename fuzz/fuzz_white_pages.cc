// Fuzz target: the home BBS lookup over a hostile TROQ_WP.NDX and TROQ_WP.DAT, with a
// hostile callsign field as the key.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/white_pages_format.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/server_installation.h"
#include "server/home_bbs.h"

// Input: the callsign text, the separator, the index bytes, the separator, the data
// file bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputPieces input = fuzz::split_input(data, size);
  std::filesystem::create_directories(fuzz::scratch_path("wp"));
  fuzz::set_up_server_run();
  fuzz::write_scratch_file("wp/TROQ_WP.NDX", input.pieces[1]);
  fuzz::write_scratch_file("wp/TROQ_WP.DAT", input.pieces[2]);
  std::string key = input.pieces[0];
  std::string directory = fuzz::scratch_path("wp");
  fuzz::run_guarded([&] {
    std::string cut = key;
    server::cut_callsign_key(cut.data());
    std::int32_t found = server::find_white_pages_record(directory.c_str(), cut.c_str());
    common::WhitePagesRecord record;
    server::read_white_pages_record(record, directory.c_str(), found);
    server::print_home_bbs(key.c_str());
  });
  return 0;
}
