// The HTTP side of brevix-lookupd: its own thread accepts on every listening socket and
// hands each connection kept by the connection gate to libmicrohttpd, which parses the
// requests; the gate's deadline and shares hold for every connection.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lookupd/connection_gate.h"

#include "lookupd/lookupd_settings.h"
#include "lookupd/rate_limit.h"
#include "lookupd/router.h"

struct MHD_Daemon;

namespace lookupd {

class HttpService {
 public:
  HttpService(Router& router, RateLimit& rate, const LookupSettings& settings)
      : router_(router), rate_(rate), settings_(settings) {}
  ~HttpService();
  HttpService(const HttpService&) = delete;
  HttpService& operator=(const HttpService&) = delete;

  // Starts answering on the listening sockets (bound by the caller or handed by
  // systemd), which it then owns; false with a message when it cannot start.
  bool start(const std::vector<int>& listeners, std::string& error);

  // For the request handlers.
  Router& router() { return router_; }
  RateLimit& rate() { return rate_; }
  ConnectionGate& gate() { return *gate_; }
  std::size_t max_request_bytes() const { return static_cast<std::size_t>(settings_.max_request_bytes); }

 private:
  void accept_connections();

  Router& router_;
  RateLimit& rate_;
  const LookupSettings& settings_;
  std::unique_ptr<ConnectionGate> gate_;
  std::vector<int> listeners_;
  int wake_[2] = {-1, -1};
  MHD_Daemon* daemon_ = nullptr;
  std::thread acceptor_;
};

}  // namespace lookupd
