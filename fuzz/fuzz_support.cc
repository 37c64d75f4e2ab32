// The scratch directory and the end-of-run guard of the fuzz harnesses.
#include "fuzz/fuzz_support.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/console.h"
#include "platform/run_end.h"

namespace fuzz {

namespace {

struct RunEnded {
  int exit_code;
};

[[noreturn]] void throw_run_end(int exit_code) { throw RunEnded{exit_code}; }

class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "suite-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) abort();
    path_ = pattern;
    // No harness may reach the callbooks registered on the machine itself.
    setenv("SAMAPI_REGISTRY", (path_ + "/samapi.conf").c_str(), 1);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

const std::string& scratch_directory() {
  static ScratchDirectory directory;
  return directory.path();
}

std::string scratch_path(std::string_view name) { return scratch_directory() + "/" + std::string(name); }

void write_scratch_file(std::string_view name, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(scratch_path(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void write_scratch_file(std::string_view name, std::string_view bytes) {
  write_scratch_file(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void remove_scratch_file(std::string_view name) {
  std::error_code ignored;
  std::filesystem::remove(scratch_path(name), ignored);
}

int run_guarded(const std::function<void()>& body) {
  platform::ConsoleCapture capture;
  platform::set_run_end_handler(throw_run_end);
  int exit_code = -1;
  try {
    body();
  } catch (const RunEnded& ended) {
    exit_code = ended.exit_code;
  }
  platform::set_run_end_handler(nullptr);
  return exit_code;
}

InputPieces split_input(const std::uint8_t* data, std::size_t size) {
  static constexpr std::string_view SEPARATOR = "\n--8<--\n";
  InputPieces result;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (std::size_t i = 0; i < 5; ++i) {
    std::size_t cut = i + 1 < 5 ? rest.find(SEPARATOR) : std::string_view::npos;
    if (cut == std::string_view::npos) {
      result.pieces[i] = std::string(rest);
      break;
    }
    result.pieces[i] = std::string(rest.substr(0, cut));
    rest.remove_prefix(cut + SEPARATOR.size());
  }
  return result;
}

}  // namespace fuzz
