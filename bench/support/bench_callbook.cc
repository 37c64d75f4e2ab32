// The benchmarks' callbook, its probe station, and the figures of repeated runs.
#include "bench/support/bench_callbook.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>

#include "bench/support/synthetic_stations.h"
#include "server/dialogue_state.h"

namespace bench_support {

samapi::StationEntry probe_station() {
  samapi::StationEntry s;
  s.callsign = PROBE_CALLSIGN;
  s.licence_class = "E";
  s.last_name = PROBE_LAST_NAME;
  s.first_name = "JOHN";
  s.middle_initial = "Q";
  s.street = "12 ELM ST";
  s.city = "HARTFORD";
  s.state = "CT";
  s.zip_text = PROBE_ZIP;
  s.grant = {2016, 3, 1};
  s.expiry = {2034, 3, 1};
  s.birth = {1958, 7, 4};
  return s;
}

bool write_bench_callbook(const std::string& directory, std::uint64_t stations) {
  std::unique_ptr<samapi::CallbookWriter> writer = samapi::CallbookWriter::create(directory);
  for (std::uint64_t i = 0; i < stations; ++i) writer->add_station(synthetic_station(i));
  // Added last, so it wins over a synthetic station that drew the same callsign.
  writer->add_station(probe_station());
  samapi::ReleaseInfo release;
  release.version_stamp = "BENCH 2026-12-20\r\n";
  std::string error;
  if (writer->finish(release, error)) return true;
  std::fprintf(stderr, "callbook write failed: %s\n", error.c_str());
  return false;
}

std::string state_record(std::int16_t state) {
  server::DialogueState record;
  record.state = state;
  std::uint8_t bytes[common::DIALOGUE_STATE_SIZE];
  common::encode_dialogue_state(record, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double mean(const std::vector<double>& values) {
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

}  // namespace bench_support
