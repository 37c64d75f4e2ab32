// Answers per second for each client address: a bucket of one second's answers that
// refills continuously, so a burst up to the rate passes and a flood is turned away.
// Loopback addresses (127.0.0.0/8, ::1, and 127/8 mapped into IPv6) are this machine's
// own programs and pass unless they are limited too.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace lookupd {

class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;
  RateLimit(int answers_per_second, bool limit_loopback) : rate_(answers_per_second), limit_loopback_(limit_loopback) {}

  // Takes one answer from the address's bucket; false when it is empty.
  bool take(const std::string& address, Clock::time_point now = Clock::now());

  // The seconds a turned-away client waits for its next answer (Retry-After): the
  // bucket refills one answer within a second at any rate of at least one.
  static constexpr int RETRY_SECONDS = 1;

 private:
  struct Bucket {
    double tokens = 0;
    Clock::time_point filled;
  };
  double rate_;
  bool limit_loopback_;
  std::mutex mutex_;
  std::map<std::string, Bucket> buckets_;
};

}  // namespace lookupd
