// Prints the clock as the suite's programs read it, Unix seconds through the platform
// seam, so that a test can tell whether libfaketime reaches programs built as the suite's.
#include <cstdio>

#include "platform/clock.h"

int main() {
  std::printf("%lld\n", static_cast<long long>(platform::unix_time_now()));
  return 0;
}
