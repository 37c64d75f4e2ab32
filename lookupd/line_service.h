// The line service for node callbook commands: a TCP connection sends one line holding
// a callsign and gets the station as text lines, then the connection is closed. Served
// by the daemon on LINE_LISTEN, or for one connection on standard input and output
// when inetd or a systemd socket starts brevix-lookupd --line.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "lookupd/lookupd_settings.h"
#include "lookupd/rate_limit.h"
#include "lookupd/release_holder.h"

namespace lookupd {

// The answer to one line: the station, or a line saying why there is none.
std::string line_answer(ReleaseHolder& releases, const std::string& line);

// Answers one connection on in and out: reads a line for at most seconds. 0 when
// answered, 1 when the client sent no line in time.
int serve_one_connection(int in, int out, ReleaseHolder& releases, int seconds);

class LineService {
 public:
  LineService(ReleaseHolder& releases, RateLimit& rate, const LookupSettings& settings)
      : releases_(releases), rate_(rate), settings_(settings) {}
  ~LineService();
  LineService(const LineService&) = delete;
  LineService& operator=(const LineService&) = delete;

  // Starts answering on the listening sockets (LINE_LISTEN's, bound by the caller),
  // which it then owns; false with a message when it cannot start.
  bool start(std::vector<int> listeners, std::string& error);

 private:
  void run();

  ReleaseHolder& releases_;
  RateLimit& rate_;
  const LookupSettings& settings_;
  std::vector<int> listeners_;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace lookupd
