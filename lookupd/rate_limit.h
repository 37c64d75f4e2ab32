// Answers per second for each client address: a bucket of one second's answers that
// refills continuously, so a burst up to the rate passes and a flood is turned away.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace lookupd {

class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RateLimit(int answers_per_second) : rate_(answers_per_second) {}

  // Takes one answer from the address's bucket; false when it is empty.
  bool take(const std::string& address, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens = 0;
    Clock::time_point filled;
  };
  double rate_;
  std::mutex mutex_;
  std::map<std::string, Bucket> buckets_;
};

}  // namespace lookupd
