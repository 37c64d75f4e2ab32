// A malformed request (bad escapes, bytes that are not UTF-8, a callsign that cannot
// be one) is answered 400 in the shape of the format it asked for, so a client shows
// an error instead of misreading. A station not in the callbook, a wrong password or a
// stale session is an answer, 200 in the formats whose clients read the error from
// the body (and log in again on a stale session), 404 in our own.
#include "lookupd/router.h"

#include <optional>
#include <string_view>

#include "common/ascii.h"
#include "lookupd/api_format.h"
#include "lookupd/callook_format.h"
#include "lookupd/hamqth_format.h"
#include "lookupd/qrz_format.h"
#include "lookupd/query_string.h"
#include "lookupd/rate_limit.h"
#include "samapi/engine/wildcard.h"

namespace lookupd {

namespace {

constexpr std::size_t DEFAULT_PAGE = 50;

// A station of the release in place: nullopt inside when it is not in the callbook,
// false when no release can be read.
bool look_up(ReleaseHolder& releases, const std::string& callsign, std::optional<StationView>& station,
             std::string* stamp = nullptr) {
  return releases.with_release([&](samapi::StationBook& book, const samapi::places::PlaceTables& places) {
    std::optional<samapi::BookStation> found = book.find(callsign);
    if (found) station = view_of(*found, places);
    if (stamp != nullptr) *stamp = book.stamp();
  });
}

// A search pattern: upper case, and only the characters that the field can hold (a
// callsign or zip code letters and digits, a name also blanks and ' - . ,), besides
// the two wildcards.
std::optional<std::string> pattern_of(const std::optional<std::string>& text, bool name) {
  if (!text) return std::string();
  if (text->size() > 40) return std::nullopt;
  std::string pattern;
  for (char c : *text) {
    c = common::ascii_upper(c);
    const bool allowed = common::is_ascii_upper(c) || common::is_ascii_digit(c) || c == '*' || c == '?' ||
                         (name && (c == ' ' || c == '\'' || c == '-' || c == '.' || c == ','));
    if (!allowed) return std::nullopt;
    pattern += c;
  }
  return pattern;
}

std::optional<std::size_t> count_of(const std::optional<std::string>& text, std::size_t fallback, std::size_t most) {
  if (!text) return fallback;
  if (text->empty() || text->size() > 7 || text->find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const std::size_t n = std::stoul(*text);
  return n <= most ? std::optional<std::size_t>(n) : std::nullopt;
}

// Where a path leads: matched whole, by its start or by its end. The rest of the
// decoded path past a start, or before an end, is the callsign it asks for.
enum class PathMatch { whole, start, end };

struct Route {
  PathMatch match;
  const char* path;
  Answer (*malformed)();  // the 400 answer in the shape of the route's format
  Answer (*too_many)();   // the 429 answer past the rate, in the same shape
  Answer (Router::*handle)(const Request& request, const std::string& rest, const QueryParameters& parameters);
};

Answer hamqth_malformed() { return hamqth_error(400, "Malformed request"); }
Answer qrz_malformed() { return qrz_answer(400, std::nullopt, "", "Malformed request"); }
Answer api_malformed() { return api_error(400, "malformed request"); }
Answer callook_json_malformed() { return Answer{400, JSON_TYPE, callook_json(CallookStatus::invalid, {}).body}; }
Answer callook_xml_malformed() { return Answer{400, XML_TYPE, callook_xml(CallookStatus::invalid, {}).body}; }

// The session formats put the text where their clients show a session error; callook
// has no error text, so its clients are told what they are told while the callbook is
// replaced: UPDATING, come back later.
const std::string TRY_AGAIN = "try again in " + std::to_string(RateLimit::RETRY_SECONDS) + " second";
Answer hamqth_too_many() { return hamqth_error(429, "Too many lookups: " + TRY_AGAIN); }
Answer qrz_too_many() { return qrz_answer(429, std::nullopt, "", "Too many lookups: " + TRY_AGAIN); }
Answer api_too_many() { return api_error(429, "too many lookups: " + TRY_AGAIN); }
Answer callook_json_too_many() { return Answer{429, JSON_TYPE, callook_json(CallookStatus::updating, {}).body}; }
Answer callook_xml_too_many() { return Answer{429, XML_TYPE, callook_xml(CallookStatus::updating, {}).body}; }

// In the order they are tried: "/xml/" is QRZ's, before callook's paths ending in "/xml".
constexpr Route ROUTES[] = {
    {PathMatch::whole, "/xml.php", hamqth_malformed, hamqth_too_many, &Router::route_hamqth},
    {PathMatch::whole, "/xml/current/", qrz_malformed, qrz_too_many, &Router::route_qrz},
    {PathMatch::whole, "/xml/current", qrz_malformed, qrz_too_many, &Router::route_qrz},
    {PathMatch::whole, "/xml/1.34/", qrz_malformed, qrz_too_many, &Router::route_qrz},
    {PathMatch::whole, "/xml/", qrz_malformed, qrz_too_many, &Router::route_qrz},
    {PathMatch::whole, "/api/v1/search", api_malformed, api_too_many, &Router::route_api_search},
    {PathMatch::start, "/api/v1/call/", api_malformed, api_too_many, &Router::route_api_call},
    {PathMatch::end, "/json", callook_json_malformed, callook_json_too_many, &Router::route_callook_json},
    {PathMatch::end, "/xml", callook_xml_malformed, callook_xml_too_many, &Router::route_callook_xml},
};

// Whether raw_path takes the route; an end match needs a callsign before its end.
bool takes(const Route& route, const std::string& raw_path) {
  const std::string_view path = route.path;
  switch (route.match) {
    case PathMatch::whole: return raw_path == path;
    case PathMatch::start: return raw_path.starts_with(path);
    case PathMatch::end: return raw_path.ends_with(path) && raw_path.size() > path.size() + 1;
  }
  return false;
}

// What of the decoded path a route hands on.
std::string rest_of(const Route& route, const std::string& path) {
  const std::size_t length = std::string_view(route.path).size();
  switch (route.match) {
    case PathMatch::whole: return "";
    case PathMatch::start: return path.substr(length);
    case PathMatch::end: return path.substr(1, path.size() - 1 - length);
  }
  return "";
}

}  // namespace

Answer Router::answer(const Request& request) {
  const std::size_t question = request.target.find('?');
  const std::string raw_path = request.target.substr(0, question);
  const std::string query = question == std::string::npos ? "" : request.target.substr(question + 1);
  if (request.method != "GET" && request.method != "HEAD" && request.method != "POST")
    return Answer{405, TEXT_TYPE, "only GET, HEAD and POST are answered\n"};
  std::string form = query;
  if (request.method == "POST" && !request.body.empty()) form += (form.empty() ? "" : "&") + request.body;
  const std::optional<std::string> path = decode_component(raw_path);
  const std::optional<QueryParameters> parameters = QueryParameters::parse(form);
  for (const Route& route : ROUTES) {
    if (!takes(route, raw_path)) continue;
    if (!path || !parameters) return route.malformed();
    return (this->*route.handle)(request, rest_of(route, *path), *parameters);
  }
  return Answer{404, TEXT_TYPE, "no such page: see brevix-lookupd(8)\n"};
}

Answer rate_refusal(const std::string& target) {
  const std::string raw_path = target.substr(0, target.find('?'));
  Answer answer{429, TEXT_TYPE, "too many lookups: " + TRY_AGAIN + "\n"};
  for (const Route& route : ROUTES) {
    if (!takes(route, raw_path)) continue;
    answer = route.too_many();
    break;
  }
  answer.retry_after = RateLimit::RETRY_SECONDS;
  return answer;
}

Answer Router::route_hamqth(const Request& request, const std::string&, const QueryParameters& parameters) {
  return hamqth(parameters, request.client);
}
Answer Router::route_qrz(const Request& request, const std::string&, const QueryParameters& parameters) {
  return qrz(parameters, request.client);
}
Answer Router::route_api_search(const Request&, const std::string&, const QueryParameters& parameters) {
  return api_search(parameters);
}
Answer Router::route_api_call(const Request&, const std::string& rest, const QueryParameters&) {
  return api_call(rest);
}
Answer Router::route_callook_json(const Request&, const std::string& rest, const QueryParameters&) {
  return callook(rest, true);
}
Answer Router::route_callook_xml(const Request&, const std::string& rest, const QueryParameters&) {
  return callook(rest, false);
}

Answer Router::callook(const std::string& callsign_text, bool json) {
  auto shaped = [json](CallookStatus status, const std::optional<StationView>& station, int code) {
    Answer answer = json ? callook_json(status, station) : callook_xml(status, station);
    answer.status = code;
    return answer;
  };
  const std::string callsign = requested_callsign(callsign_text);
  if (callsign.empty()) return shaped(CallookStatus::invalid, std::nullopt, 400);
  std::optional<StationView> station;
  if (!look_up(releases_, callsign, station)) return shaped(CallookStatus::updating, std::nullopt, 503);
  return shaped(station ? CallookStatus::valid : CallookStatus::invalid, station, 200);
}

Answer Router::hamqth(const QueryParameters& p, const std::string& client) {
  const std::optional<std::string> user = p.get("u"), password = p.get("p");
  if (user || password) {
    if (!user || !password || user->empty() || !sessions_.password_accepted(*password))
      return hamqth_error(200, "Wrong user name or password");
    const std::string key = sessions_.issue(client, *user);
    if (key.empty()) return hamqth_error(503, "Session cannot be opened");
    return hamqth_session(key);
  }
  const std::optional<std::string> id = p.get("id"), callsign_text = p.get("callsign");
  if (!id || !sessions_.valid(*id)) return hamqth_error(200, "Session does not exist or expired");
  if (!callsign_text) return hamqth_error(400, "Callsign missing");
  const std::string callsign = requested_callsign(*callsign_text);
  if (callsign.empty()) return hamqth_error(400, "Callsign not found");
  std::optional<StationView> station;
  if (!look_up(releases_, callsign, station)) return hamqth_error(503, "Callbook being updated, try again");
  if (!station) return hamqth_error(200, "Callsign not found");
  return hamqth_search(*station);
}

Answer Router::qrz(const QueryParameters& p, const std::string& client) {
  std::string key;
  const std::optional<std::string> user = p.get("username"), password = p.get("password");
  if (user || password) {
    if (!user || !password || user->empty() || !sessions_.password_accepted(*password))
      return qrz_answer(200, std::nullopt, "", "Username/password incorrect");
    key = sessions_.issue(client, *user);
    if (key.empty()) return qrz_answer(503, std::nullopt, "", "Session cannot be opened");
  } else {
    const std::optional<std::string> given = p.get("s");
    if (!given || !sessions_.valid(*given)) return qrz_answer(200, std::nullopt, "", "Session Timeout");
    key = *given;
  }
  const std::optional<std::string> callsign_text = p.get("callsign");
  if (!callsign_text) return qrz_answer(200, std::nullopt, key, "");
  const std::string callsign = requested_callsign(*callsign_text);
  if (callsign.empty()) return qrz_answer(400, std::nullopt, key, "Invalid callsign");
  std::optional<StationView> station;
  if (!look_up(releases_, callsign, station)) return qrz_answer(503, std::nullopt, key, "Database being updated");
  if (!station) return qrz_answer(200, std::nullopt, key, "Not found: " + callsign);
  return qrz_answer(200, station, key, "");
}

Answer Router::api_call(const std::string& callsign_text) {
  const std::string callsign = requested_callsign(callsign_text);
  if (callsign.empty()) return api_error(400, "not a callsign");
  std::optional<StationView> station;
  std::string stamp;
  if (!look_up(releases_, callsign, station, &stamp)) return api_error(503, "no release of the callbook can be read");
  if (!station) return api_error(404, "not in the callbook", callsign);
  return lookupd::api_station(*station, stamp);
}

Answer Router::api_search(const QueryParameters& p) {
  samapi::StationQuery query;
  const std::optional<std::string> call = pattern_of(p.get("call"), false), last = pattern_of(p.get("last"), true),
                                   first = pattern_of(p.get("first"), true), state = pattern_of(p.get("state"), false),
                                   zip = pattern_of(p.get("zip"), false);
  const std::size_t most = static_cast<std::size_t>(search_limit_);
  const std::optional<std::size_t> limit = count_of(p.get("limit"), std::min(DEFAULT_PAGE, most), most);
  const std::optional<std::size_t> offset = count_of(p.get("offset"), 0, 1000000);
  if (!call || !last || !first || !state || !zip) return api_error(400, "a pattern holds characters no station has");
  if (!limit || *limit == 0 || !offset) return api_error(400, "limit must be 1 to " + std::to_string(most));
  query =
      samapi::StationQuery{*call, *last, *first, *state, *zip, *offset, *limit, static_cast<std::size_t>(search_rows_)};
  if (!samapi::query_has_start(query))
    return api_error(400, "give call (or last) with at least its first two characters before any * or ?");
  std::optional<samapi::SearchResult> result;
  std::string stamp;
  std::vector<StationView> views;
  if (!releases_.with_release([&](samapi::StationBook& book, const samapi::places::PlaceTables& places) {
        result = book.search(query);
        stamp = book.stamp();
        if (result)
          for (const samapi::BookStation& station : result->stations) views.push_back(view_of(station, places));
      }))
    return api_error(503, "no release of the callbook can be read");
  if (!result) return api_error(500, "the callbook failed");
  if (result->too_broad) return api_error(400, result->refusal);
  return lookupd::api_search(views, result->more, *offset, stamp);
}

}  // namespace lookupd
