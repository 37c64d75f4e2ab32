// The HTTP side of brevix-lookupd, through libmicrohttpd: one listener for each socket, with the connection, size, time
// and rate limits of the settings.
#pragma once

#include <string>
#include <vector>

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
  std::size_t max_body() const { return static_cast<std::size_t>(settings_.max_request_bytes); }

 private:
  Router& router_;
  RateLimit& rate_;
  const LookupSettings& settings_;
  std::vector<MHD_Daemon*> daemons_;
};

}  // namespace lookupd
