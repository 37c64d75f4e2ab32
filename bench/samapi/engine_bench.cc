// Measures the callbook service at full size: writing 1,500,000 synthetic stations with
// the callbook writer (time and peak memory), opening the engine, and the time of a
// request of each kind, each figure shown as a ratio of its limit (60 s for the write,
// 5 µs for a request). Usage: samapi_engine_bench [STATIONS] [WORK_DIRECTORY]
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/synthetic_stations.h"
#include "common/le_bytes.h"
#include "samapi/engine/callbook_writer.h"
#include "samapi/engine/engine.h"
#include "samapi/multiplex/samapi_client.h"

namespace {

// These are the denominators of the printed ratios, so a figure below 1.000 is within its limit.
// Nothing here fails the run when a limit is exceeded: the exit code stays 0.
constexpr double REQUEST_LIMIT_US = 5.0;
constexpr double WRITE_LIMIT_S = 60.0;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Average microseconds per request over the requests given, answered in turn.
double time_requests(samapi::Engine& engine, const std::vector<common::SamapiRequest>& requests, int& failures) {
  // One buffer takes the reply to every request, so only the newest reply is held and no
  // allocation falls inside the timed loop.
  std::uint8_t reply[common::SAMAPI_RECORD_REPLY_SIZE];
  const auto start = std::chrono::steady_clock::now();
  for (const common::SamapiRequest& request : requests) {
    engine.answer(request.bytes.data(), request.bytes.size(), reply, sizeof reply);
    // A first reply byte of 0 or 1 passes; anything higher counts as failed. The count is added
    // to, not reset, and a failed request's time stays in the average.
    if (reply[0] > 1) ++failures;
  }
  // The list must not be empty, as its size is the divisor. For example, 0.6 s over 300,000
  // requests gives 2.0 us each.
  return seconds_since(start) * 1e6 / static_cast<double>(requests.size());
}

// At 2.0 us the line reads 0.400 x the 5 us limit.
void report_request(const char* name, double microseconds, int failures) {
  std::printf("%-16s %7.3f us per request = %.3f x the %.0f us limit (%d failed)\n", name, microseconds,
              microseconds / REQUEST_LIMIT_US, REQUEST_LIMIT_US, failures);
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t stations = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'500'000;
  const std::filesystem::path work =
      argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path() / "samapi-engine-bench";
  // The folder is wiped here and removed again at the end, so a directory given as the second
  // argument loses whatever it held. A run that returns early with an error leaves it in place.
  std::filesystem::remove_all(work);
  std::filesystem::create_directories(work / "sam");
  const std::string directory = (work / "sam").string();

  // The measured time also covers making each synthetic station, since stations are generated one
  // by one as the writer takes them.
  const auto write_start = std::chrono::steady_clock::now();
  {
    // The enclosing block destroys the writer before the clock is read and before an engine opens
    // the same directory, so its teardown counts as writing time.
    std::unique_ptr<samapi::CallbookWriter> writer = samapi::CallbookWriter::create(directory);
    for (std::uint64_t i = 0; i < stations; ++i) writer->add_station(bench_support::synthetic_station(i));
    samapi::ReleaseInfo release;
    release.version_stamp = "BENCH 2026-12-20\r\n";
    std::string error;
    if (!writer->finish(release, error)) {
      std::fprintf(stderr, "write failed: %s\n", error.c_str());
      return 1;
    }
  }
  const double write_seconds = seconds_since(write_start);
  // Linux reports ru_maxrss in KiB as the highest value of the process so far. It has to be read
  // here, before the engine and the large request lists exist, or their memory would be charged to
  // the write.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("stations         %llu\n", static_cast<unsigned long long>(stations));
  std::printf("write            %7.2f s = %.3f x the %.0f s limit, peak memory %.0f MB\n", write_seconds,
              write_seconds / WRITE_LIMIT_S, WRITE_LIMIT_S, usage.ru_maxrss / 1024.0);
  std::printf("database         %7.1f MB\n",
              static_cast<double>(std::filesystem::file_size(work / "sam" / "callbook.sqlite")) / 1e6);

  constexpr int OPENS = 200;
  const auto open_start = std::chrono::steady_clock::now();
  for (int i = 0; i < OPENS; ++i) {
    // The returned engine is a temporary destroyed within the condition, so each of the 200 rounds
    // times an open together with its close. A null result means the open failed.
    if (!samapi::Engine::open(directory)) {
      std::fprintf(stderr, "the callbook does not open\n");
      return 1;
    }
  }
  const double open_us = seconds_since(open_start) * 1e6 / OPENS;
  std::printf("open             %7.1f us per open (once per lookup-server run)\n", open_us);

  std::unique_ptr<samapi::Engine> engine = samapi::Engine::open(directory);
  std::uint8_t count_reply[8];
  const common::SamapiRequest count_request = common::make_record_count_request();
  engine->answer(count_request.bytes.data(), count_request.bytes.size(), count_reply, sizeof count_reply);
  // The count is taken from bytes 4 to 7 of the 8-byte reply. It bounds the record and name
  // numbers requested below.
  const std::int32_t count = common::load_i32(count_reply + 4);

  constexpr int REQUESTS = 300'000;
  std::vector<common::SamapiRequest> find_call, get_record, get_name, find_name;
  // All requests are built before any timing starts, so the cost of making them stays out of the
  // figures.
  for (int i = 0; i < REQUESTS; ++i) {
    // The inputs follow from i alone, so each run asks for the same things in the same scattered
    // order.
    const std::uint64_t r = bench_support::mix(1'000'000 + static_cast<std::uint64_t>(i));
    // Stations 0 to stations - 1 were written above, so the remainder picks one that is in the
    // callbook.
    const samapi::StationEntry station = bench_support::synthetic_station(r % stations);
    find_call.push_back(common::make_find_call_request(station.callsign.c_str()));
    // Record numbers start at 0 and name entries at 1: with a count of 1,500,000 they span 0 to
    // 1,499,999 and 1 to 1,500,000. The shift by 20 draws the name entry from other bits of r than
    // the record number.
    get_record.push_back(common::make_get_record_request(124, static_cast<std::int32_t>(r % count)));
    get_name.push_back(common::make_get_name_entry_request(1 + static_cast<std::int32_t>((r >> 20) % count)));
    // Even i sends 126 and odd i sends 124, so each value gets 150,000 of the requests.
    find_name.push_back(
        common::make_find_name_request(i % 2 ? 124 : 126, station.last_name.c_str(), station.first_name.c_str()));
  }
  int failures = 0;
  report_request("FIND_CALL", time_requests(*engine, find_call, failures), failures);
  failures = 0;
  report_request("GET_RECORD", time_requests(*engine, get_record, failures), failures);
  failures = 0;
  report_request("GET_NAME_ENTRY", time_requests(*engine, get_name, failures), failures);
  failures = 0;
  report_request("FIND_NAME", time_requests(*engine, find_name, failures), failures);

  // The engine is released first so that the database is no longer in use when its files are
  // deleted.
  engine.reset();
  std::filesystem::remove_all(work);
  return 0;
}
