// Fuzz target: brevix-session's reader of session.conf, over a hostile file: every
// value it takes stays within what the session and brevix can use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "tools/session/session_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::write_scratch_file("session.conf", data, size);
  fuzz::run_guarded([] {
    session::SessionSettings settings;
    session::read_session_settings(fuzz::scratch_path("session.conf"), settings);
    const std::string& directory = settings.system_directory;
    if (directory.size() < 2 || directory.size() > 64 || directory.back() != '/') std::abort();
    if (settings.line_end != "\r" && settings.line_end != "\r\n") std::abort();
    if (settings.language < 0 || settings.language > 127) std::abort();
    if (settings.idle_seconds < 1 || settings.idle_seconds > 86400) std::abort();
    if (settings.session_seconds < 1 || settings.session_seconds > 86400) std::abort();
    if (settings.max_users < 1 || settings.max_users > 1000000) std::abort();
    if (settings.state_days < 1 || settings.state_days > 3650) std::abort();
  });
  return 0;
}
