// The HTTP side of brevix-lookupd, through libmicrohttpd: one listener for each LISTEN
// address, with the connection, size, time and rate limits of the settings.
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

  // Listens on every address; false with a message when one cannot be bound.
  bool start(std::string& error);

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
