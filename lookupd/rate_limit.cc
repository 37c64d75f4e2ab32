// Full buckets are forgotten once the table grows, so addresses seen once cost nothing
// for long.
#include "lookupd/rate_limit.h"

#include <algorithm>
#include <iterator>

namespace lookupd {

namespace {

constexpr std::size_t TIDY_ABOVE = 4096;

bool loopback(const std::string& address) {
  return address.starts_with("127.") || address == "::1" || address.starts_with("::ffff:127.");
}

}  // namespace

bool RateLimit::take(const std::string& address, Clock::time_point now) {
  if (!limit_loopback_ && loopback(address)) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  auto refill = [&](Bucket& bucket) {
    const double seconds = std::chrono::duration<double>(now - bucket.filled).count();
    bucket.tokens = std::min(rate_, bucket.tokens + seconds * rate_);
    bucket.filled = now;
  };
  if (buckets_.size() > TIDY_ABOVE) {
    for (auto at = buckets_.begin(); at != buckets_.end();) {
      refill(at->second);
      at = at->second.tokens >= rate_ ? buckets_.erase(at) : std::next(at);
    }
  }
  auto [found, added] = buckets_.try_emplace(address, Bucket{rate_, now});
  Bucket& bucket = found->second;
  if (!added) refill(bucket);
  if (bucket.tokens < 1) return false;
  bucket.tokens -= 1;
  return true;
}

}  // namespace lookupd
