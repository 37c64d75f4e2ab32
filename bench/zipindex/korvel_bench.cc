// Benchmark of korvel on a large synthetic callbook: its wall time set against the
// sqlite3 shell writing the same (zip code, record number) pairs, sorted, from the same
// database, and its peak memory against the fixed budget of buckets, chain heads and
// one 8-byte node per pair of the largest bucket.
//
// Usage: korvel_bench [records]   (default 1,500,000)
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/multiplex_id.h"
#include "platform/child_process.h"
#include "samapi/engine/callbook_schema.h"
#include "samapi/engine/callbook_writer.h"
#include "samapi/engine/registry.h"

namespace {

struct Measured {
  double seconds = 0;
  long peak_kilobytes = 0;
  int exit_code = -1;
};

// Runs a program with its standard output in a file; wall time and peak resident size.
Measured measure(const std::vector<std::string>& argv, const std::string& directory, const std::string& output) {
  platform::ChildCommand command;
  command.argv = argv;
  command.working_directory = directory;
  command.output = platform::ChildStream::file;
  command.output_file = output;
  platform::ChildProcess child;
  const auto started = std::chrono::steady_clock::now();
  Measured measured;
  if (child.start(command) != 0) return measured;
  measured.exit_code = child.wait();
  measured.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  measured.peak_kilobytes = child.peak_resident_kib();
  return measured;
}

std::string zip_of(long i) {
  char zip[8];
  std::snprintf(zip, sizeof zip, "%05ld", (i * 7919 + i / 13) % 100000);
  return zip;
}

// Synthetic stations with distinct callsigns and zip codes spread over every prefix.
int write_callbook(const std::string& directory, long records) {
  auto writer = samapi::CallbookWriter::create(directory);
  const char* const prefixes[] = {"K", "N", "W", "A"};
  for (long i = 0; i < records; ++i) {
    samapi::StationEntry station;
    std::string suffix;
    long n = i / 40;
    for (int place = 0; place < 4; ++place) {
      suffix.insert(suffix.begin(), static_cast<char>('A' + n % 26));
      n /= 26;
    }
    station.callsign = std::string(prefixes[i % 4]) + static_cast<char>('0' + (i / 4) % 10) + suffix;
    station.licence_class = "G";
    station.last_name = "NAME" + suffix;
    station.first_name = "FIRST";
    station.street = "1 MAIN ST";
    station.city = "CITY";
    station.state = "ST";
    station.zip_text = zip_of(i);
    writer->add_station(station);
  }
  samapi::ReleaseInfo release;
  release.version_stamp = "BENCH 2026-12-20\r\n";
  std::string error;
  if (!writer->finish(release, error)) {
    std::fprintf(stderr, "callbook: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const long records = argc > 1 ? std::atol(argv[1]) : 1500000;
  const std::string korvel = std::string(SUITE_BIN_DIR) + "/korvel";
  const std::filesystem::path work =
      std::filesystem::temp_directory_path() / ("korvel-bench-" + std::to_string(getpid()));
  const std::filesystem::path sam = work / "sam";
  std::filesystem::create_directories(sam);

  std::printf("writing a callbook of %ld records...\n", records);
  std::fflush(stdout);
  // Written by a child process: a child spawned later would otherwise inherit this
  // process's peak memory into its own figure.
  const pid_t writer_pid = fork();
  if (writer_pid == 0) _exit(write_callbook(sam.string(), records));
  int writer_status = 0;
  waitpid(writer_pid, &writer_status, 0);
  if (!WIFEXITED(writer_status) || WEXITSTATUS(writer_status) != 0) return 1;
  std::map<int, long> per_bucket;
  for (long i = 0; i < records; ++i) ++per_bucket[std::atoi(zip_of(i).substr(0, 2).c_str())];
  const std::string registry = (work / "registry.conf").string();
  setenv("SAMAPI_REGISTRY", registry.c_str(), 1);
  unsetenv("SAMAPI");
  samapi::write_registry({{common::SAMAPI_DEFAULT_ID, sam.string()}});

  const std::string database = (sam / samapi::CALLBOOK_DATABASE_NAME).string();
  const std::string query =
      "SELECT CAST(substr(record, 141, 6) AS INTEGER) AS zip, number FROM records ORDER BY zip, number;";
  const Measured peer = measure({"/usr/bin/sqlite3", "-readonly", "-batch", database, query}, work.string(),
                                (work / "pairs.txt").string());
  const Measured run = measure({korvel, sam.string()}, sam.string(), (work / "korvel.out").string());

  long largest_bucket = 0;
  for (const auto& [bucket, count] : per_bucket) largest_bucket = count > largest_bucket ? count : largest_bucket;
  const double budget_kilobytes = (60200.0 + 8000.0 + 8.0 * static_cast<double>(largest_bucket)) / 1024.0;

  std::printf("records                       %ld\n", records);
  std::printf("korvel exit code              %d\n", run.exit_code);
  std::printf("korvel wall time              %.2f s\n", run.seconds);
  std::printf("sqlite3 sorted pairs          %.2f s (exit code %d)\n", peer.seconds, peer.exit_code);
  std::printf("ratio korvel / sqlite3        %.2f (target at most 1.5)\n", run.seconds / peer.seconds);
  std::printf("korvel peak resident          %ld KiB\n", run.peak_kilobytes);
  std::printf("sqlite3 peak resident         %ld KiB\n", peer.peak_kilobytes);
  std::printf("largest bucket                %ld pairs\n", largest_bucket);
  std::printf("working budget                %.0f KiB (buckets, chain heads and tails, one node per pair)\n",
              budget_kilobytes);
  if (!std::getenv("KORVEL_BENCH_KEEP")) std::filesystem::remove_all(work);
  return run.exit_code == 0 && peer.exit_code == 0 ? 0 : 1;
}
