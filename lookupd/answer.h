// An answer to one HTTP request, as the formats build it and the server sends it.
#pragma once

#include <string>

namespace lookupd {

struct Answer {
  int status = 200;
  std::string content_type;
  std::string body;
  int retry_after = 0;  // seconds, sent as Retry-After when above 0
};

constexpr const char* JSON_TYPE = "application/json";
constexpr const char* XML_TYPE = "text/xml; charset=utf-8";
constexpr const char* TEXT_TYPE = "text/plain; charset=utf-8";

}  // namespace lookupd
