// Time to generate the weekly files of a 1,500,000-licence callbook, as a ratio against
// copying the same files in the same run (the cost of the bytes alone) and against a
// five-second limit.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "samapi/generate/generate_callbook.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr double LIMIT_SECONDS = 5.0;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  test_support::ScratchDir scratch;
  samapi::generate::GenerateOptions options;
  options.out_directory = scratch.at("weekly");
  options.records = 1'500'000;
  options.seed = 1;

  std::string error;
  auto start = std::chrono::steady_clock::now();
  if (!samapi::generate::generate_callbook(options, error)) {
    std::fprintf(stderr, "generate failed: %s\n", error.c_str());
    return 1;
  }
  double generate_time = seconds_since(start);

  std::filesystem::create_directory(scratch.at("copy"));
  std::uintmax_t bytes = 0;
  start = std::chrono::steady_clock::now();
  for (const char* name : {"EN.dat", "AM.dat", "HD.dat"}) {
    std::filesystem::copy_file(scratch.at(std::string("weekly/") + name), scratch.at(std::string("copy/") + name));
    bytes += std::filesystem::file_size(scratch.at(std::string("copy/") + name));
  }
  double copy_time = seconds_since(start);

  std::printf(
      "generate %llu licences (%.0f MB): %.2f s; copying the files: %.2f s; ratio %.2f; "
      "against the %.0f s limit %.2f\n",
      static_cast<unsigned long long>(options.records), static_cast<double>(bytes) / 1e6, generate_time, copy_time,
      generate_time / copy_time, LIMIT_SECONDS, generate_time / LIMIT_SECONDS);
  return 0;
}
