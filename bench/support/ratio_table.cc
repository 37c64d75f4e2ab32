// Medians, quartiles and the printed table of the turn benchmarks.
#include "bench/support/ratio_table.h"

#include <algorithm>
#include <cstdio>

namespace bench_support {

namespace {

// The value at fraction q of the sorted values, interpolated between neighbours.
double quantile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0;
  const double at = q * static_cast<double>(sorted.size() - 1);
  const std::size_t below = static_cast<std::size_t>(at);
  if (below + 1 >= sorted.size()) return sorted.back();
  const double weight = at - static_cast<double>(below);
  return sorted[below] * (1 - weight) + sorted[below + 1] * weight;
}

void print_times(const char* name, const Spread& ms) {
  std::printf("%-18s %8.3f  %7.3f-%-9.3f", name, ms.median, ms.low, ms.high);
}

Spread in_milliseconds(const std::vector<double>& seconds) {
  Spread s = quartiles(seconds);
  return {s.median * 1e3, s.low * 1e3, s.high * 1e3};
}

}  // namespace

Spread quartiles(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {quantile(values, 0.5), quantile(values, 0.25), quantile(values, 0.75)};
}

void print_ratio_table(const TimedSeries& peer, const std::vector<TimedSeries>& subjects, double limit) {
  std::printf("%zu rounds, each running every subject once in turn; times in ms, ratios against %s\n",
              peer.seconds.size(), peer.name.c_str());
  std::printf("%-18s %8s  %-17s %7s %10s  %-11s  %s\n", "", "median", "quartiles", "ratio", "per round", "quartiles",
              "limit");
  print_times(peer.name.c_str(), in_milliseconds(peer.seconds));
  std::printf("\n");
  const double peer_median = quartiles(peer.seconds).median;
  for (const TimedSeries& subject : subjects) {
    std::vector<double> round_ratios;
    for (std::size_t i = 0; i < subject.seconds.size() && i < peer.seconds.size(); ++i) {
      round_ratios.push_back(subject.seconds[i] / peer.seconds[i]);
    }
    const Spread rounds = quartiles(round_ratios);
    const double ratio = quartiles(subject.seconds).median / peer_median;
    print_times(subject.name.c_str(), in_milliseconds(subject.seconds));
    std::printf(" %7.2f %10.2f  %5.2f-%-5.2f  %.2f %s\n", ratio, rounds.median, rounds.low, rounds.high, limit,
                ratio <= limit ? "met" : "NOT met");
  }
}

}  // namespace bench_support
