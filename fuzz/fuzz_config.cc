// Fuzz target: the lookup server's configuration readers over one hostile text, taken
// as a BREVIX.CFG line, as the whole BREVIX.CFG and as the BBS initialisation file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/brevix_config_format.h"
#include "common/config_text.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/server_installation.h"
#include "platform/dos_file.h"
#include "server/bbs_init_file.h"
#include "server/message_catalogue.h"
#include "server/program_config.h"
#include "server/server_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::set_up_server_run();
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<char> destination(size + 1);
  common::trim_config_line(destination.data(), text.c_str());
  common::cut_init_line(destination.data(), text.c_str());
  std::string in_place = text;
  common::trim_config_line(in_place.data(), in_place.data());
  in_place = text;
  common::cut_init_line(in_place.data(), in_place.data());

  fuzz::write_scratch_file("BREVIX.CFG", data, size);
  if (std::optional<std::string> config =
          platform::read_whole_file(fuzz::scratch_path("BREVIX.CFG"), platform::FileMode::read_text)) {
    common::TextLines lines(*config);
    char value[81];
    while (common::read_config_line(lines, value)) {
    }
  }
  std::string program = fuzz::scratch_path("BREVIX.EXE");
  fuzz::run_guarded([&] { server::load_program_config(program.c_str()); });
  fuzz::run_guarded([] {
    char name[80];
    server::choose_message_file(name);
  });

  fuzz::write_scratch_file("INIT.SRV", data, size);
  server::BbsInitLines lines;
  const int scanned = server::scan_bbs_init_file(fuzz::scratch_path("INIT.SRV").c_str(), lines);
  fuzz::set_up_server_run();
  fuzz::run_guarded([&] { server::store_bbs_init_lines(scanned, lines); });
  return 0;
}
