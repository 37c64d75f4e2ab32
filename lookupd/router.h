// Which answer a request gets: the path picks the format, the parameters the station,
// and every answer is made from one release of the callbook.
#pragma once

#include <string>

#include "lookupd/answer.h"
#include "lookupd/query_string.h"
#include "lookupd/release_holder.h"
#include "lookupd/session_keys.h"
#include "samapi/engine/station_book.h"

namespace lookupd {

struct Request {
  std::string method;  // GET, HEAD, POST
  std::string target;  // the path with its query string, as the request line gives it
  std::string body;    // a POST's form body
  std::string client;  // the client's address, whose logins push out only its own sessions
};

class Router {
 public:
  Router(ReleaseHolder& releases, SessionKeys& sessions, int search_limit,
         int search_rows = static_cast<int>(samapi::DEFAULT_SEARCH_ROWS))
      : releases_(releases), sessions_(sessions), search_limit_(search_limit), search_rows_(search_rows) {}

  Answer answer(const Request& request);

  // The entries of the route table: each takes the request, what its path leaves over
  // (a callsign, or nothing) and the parameters.
  Answer route_hamqth(const Request& request, const std::string& rest, const QueryParameters& parameters);
  Answer route_qrz(const Request& request, const std::string& rest, const QueryParameters& parameters);
  Answer route_api_search(const Request& request, const std::string& rest, const QueryParameters& parameters);
  Answer route_api_call(const Request& request, const std::string& rest, const QueryParameters& parameters);
  Answer route_callook_json(const Request& request, const std::string& rest, const QueryParameters& parameters);
  Answer route_callook_xml(const Request& request, const std::string& rest, const QueryParameters& parameters);

 private:
  Answer callook(const std::string& callsign_text, bool json);
  Answer hamqth(const QueryParameters& parameters, const std::string& client);
  Answer qrz(const QueryParameters& parameters, const std::string& client);
  Answer api_call(const std::string& callsign_text);
  Answer api_search(const QueryParameters& parameters);

  ReleaseHolder& releases_;
  SessionKeys& sessions_;
  int search_limit_;
  int search_rows_;
};

// The answer to a client past its rate: 429 with Retry-After, in the shape of the
// format its path asks for, so that a logger shows "try again" and goes on with its
// next lookup instead of failing on an answer it cannot parse.
Answer rate_refusal(const std::string& target);

}  // namespace lookupd
