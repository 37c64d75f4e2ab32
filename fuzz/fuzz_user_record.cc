// Fuzz target: the user's INF.SYS record, with a hostile record number text and a
// hostile user file.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "fuzz/server_installation.h"
#include "server/server_config.h"
#include "server/user_record.h"

// Input: the record number text, the separator, the bytes of INF.SYS.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputPieces input = fuzz::split_input(data, size);
  fuzz::set_up_server_run();
  fuzz::write_scratch_file("INF.SYS", input.pieces[1]);
  const char* number = input.pieces[0].c_str();
  // As a run reads it: once, its language taken ahead of the message file, then stored.
  fuzz::run_guarded([&] {
    server::ServerConfig& config = server::server_config();
    const server::UserRecordRead user = server::read_user_record_bytes(config.bbs_system_directory, number);
    config.language = server::language_of(user);
    server::store_user_record(user);
  });
  return 0;
}
