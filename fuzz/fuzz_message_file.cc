// Fuzz target: a hostile message file, printed block by block and label by label with
// its placeholders expanded, and the same bytes expanded as one text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/server_installation.h"
#include "server/message_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::write_scratch_file("FUZZ.MSG", data, size);
  fuzz::set_up_server_run("FUZZ.MSG", false);
  fuzz::run_guarded([] {
    for (std::int16_t n = -1; n <= 30; ++n) {
      server::print_message_block(n);
      server::print_label_line(n);
    }
    server::print_message_block(32767);
    server::print_label_line(-32768);
  });
  std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::run_guarded([&] { server::expand_placeholders(text.c_str()); });
  return 0;
}
