// The table every turn benchmark prints: each subject's time and its ratio against a
// named peer, from runs interleaved round by round, with the spread across rounds.
#pragma once

#include <string>
#include <vector>

namespace bench_support {

// A subject's wall times, one per round, in the order of the rounds.
struct TimedSeries {
  std::string name;
  std::vector<double> seconds;
};

// The median with the first and third quartiles.
struct Spread {
  double median = 0;
  double low = 0;
  double high = 0;
};

Spread quartiles(std::vector<double> values);

// Prints the peer's times, then for each subject its times and its ratio to the peer:
// the ratio of the medians, and the median and quartiles of the ratios of the rounds
// (subject and peer of one round ran next to each other, so these share its load).
// limit is the ratio the subjects are meant to stay within; "met" compares the ratio
// of the medians with it.
void print_ratio_table(const TimedSeries& peer, const std::vector<TimedSeries>& subjects, double limit);

}  // namespace bench_support
