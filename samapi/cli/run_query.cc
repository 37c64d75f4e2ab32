// samapi query: one request to the callbook under $SAMAPI's id, through the multiplex
// call the suite's programs use, and the decoded reply. Exit code 0 when found, 1 when
// not (said in words for a callsign; a name find prints the nearest entry), 2 for a
// usage error or a failure. A callsign pattern with * or ? is a search, which no
// SAMAPI request can express: it reads the registered callbook directly.
#include <cstring>

#include "common/ascii.h"
#include "common/decimal.h"
#include "platform/console.h"
#include "samapi/cli/id_option.h"
#include "samapi/cli/record_printout.h"
#include "samapi/commands.h"
#include "samapi/engine/registry.h"
#include "samapi/engine/station_book.h"
#include "samapi/multiplex/samapi_client.h"

namespace samapi {

namespace {

constexpr const char* QUERY_USAGE =
    "usage: samapi query CALLSIGN | PATTERN | --record N | --name LAST [FIRST] | --zip 12345\n"
    "  PATTERN: a callsign with * for any run and ? for one character, after at least\n"
    "  its first two characters, e.g. 'W1A*'\n";
// Stations read from the callbook at a time while a search prints.
constexpr std::size_t SEARCH_PAGE = 1000;

bool is_number(const std::string& text) {
  return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos;
}

std::optional<common::SamapiRequest> request_for(const Arguments& args) {
  if (args.size() == 1 && !args[0].empty() && args[0].rfind("--", 0) != 0) {
    return common::make_find_call_request(args[0].c_str());
  }
  if (args.size() == 2 && args[0] == "--record" && is_number(args[1])) {
    return common::make_get_record_request(common::SELECTOR_BREVIX_RECORD, common::read_decimal(args[1]));
  }
  if ((args.size() == 2 || args.size() == 3) && args[0] == "--name") {
    if (args.size() == 2) return common::make_find_name_request(common::SELECTOR_LAST_NAME, args[1].c_str(), "");
    return common::make_find_name_request(common::SELECTOR_LAST_AND_FIRST_NAME, args[1].c_str(), args[2].c_str());
  }
  if (args.size() == 2 && args[0] == "--zip") return common::make_zip_lookup_request(args[1].c_str());
  return std::nullopt;
}

int exit_code_for(std::uint8_t status) {
  if (status == 0) return EXIT_DONE;
  if (status == 1) return EXIT_NOT_FOUND;
  return EXIT_FAILURE_OR_USAGE;
}

std::string trimmed(const char* text) {
  std::string s(text);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

places::StationPlace place_of(const common::CallbookRecord& r, const places::PlaceTables& tables) {
  const std::string callsign = trimmed(r.callsign);
  return tables.place_of(
      {places::canadian_callsign(callsign), callsign, trimmed(r.state), trimmed(r.zip_text), trimmed(r.city)});
}

std::shared_ptr<const places::PlaceTables> registered_places() {
  const std::optional<std::string> directory = registered_directory(samapi::samapi_multiplex_id());
  return places::PlaceTables::of_release(directory ? *directory : "");
}

// CALLSIGN CLASS NAME, CITY, ST ZIP GRID
void print_station_line(const common::CallbookRecord& r, const places::PlaceTables& tables) {
  std::string name = trimmed(r.first_name);
  for (const char* part : {r.middle_initial, r.last_name}) {
    const std::string text = trimmed(part);
    if (!text.empty()) name += (name.empty() ? "" : " ") + text;
  }
  std::string line = name;
  const std::string city = trimmed(r.city), state = trimmed(r.state), zip = trimmed(r.zip_text);
  if (!city.empty()) line += ", " + city;
  if (!state.empty()) line += ", " + state;
  if (!zip.empty()) line += " " + zip;
  const std::string grid = place_of(r, tables).grid;
  if (!grid.empty()) line += " " + grid;
  platform::console_printf("%-6s %-1s %s\n", r.callsign, r.licence_class[0] ? r.licence_class : "-", line.c_str());
}

int run_search(const std::string& pattern) {
  StationQuery query;
  for (char c : pattern) {
    const bool allowed = common::is_ascii_letter_or_digit(c) || c == '*' || c == '?';
    if (!allowed) {
      platform::error_printf("samapi: %s is no callsign pattern\n", pattern.c_str());
      return EXIT_FAILURE_OR_USAGE;
    }
    query.callsign += common::ascii_upper(c);
  }
  if (!query_has_start(query)) {
    platform::error_write(QUERY_USAGE);
    return EXIT_FAILURE_OR_USAGE;
  }
  const std::optional<std::string> directory = registered_directory(samapi::samapi_multiplex_id());
  std::unique_ptr<StationBook> book = directory ? StationBook::open(*directory) : nullptr;
  if (!book) {
    platform::error_printf("samapi: no callbook answers under id %u\n", samapi::samapi_multiplex_id());
    return EXIT_FAILURE_OR_USAGE;
  }
  const std::shared_ptr<const places::PlaceTables> tables = places::PlaceTables::of_release(*directory);
  query.limit = SEARCH_PAGE;
  std::size_t found = 0;
  for (bool more = true; more;) {
    query.offset = found;
    const std::optional<SearchResult> result = book->search(query);
    if (!result) {
      platform::error_printf("samapi: the callbook in %s failed\n", directory->c_str());
      return EXIT_FAILURE_OR_USAGE;
    }
    // Every match is printed, so the whole run is read: a start that selects more rows
    // than a search may read is refused before the first line, not halfway through.
    if (result->too_broad || result->run_rows > result->most_selected) {
      platform::error_printf(
          "samapi: %s selects more stations than the %zu a search may read: give more of the callsign before its "
          "first * or ?\n",
          pattern.c_str(), result->most_selected);
      return EXIT_FAILURE_OR_USAGE;
    }
    for (const BookStation& station : result->stations) print_station_line(station.record, *tables);
    found += result->stations.size();
    more = result->more;
  }
  if (found == 0) platform::console_printf("no station matches %s\n", pattern.c_str());
  return found > 0 ? EXIT_DONE : EXIT_NOT_FOUND;
}

}  // namespace

int run_query(const Arguments& args) {
  if (args.size() == 1 && args[0].find_first_of("*?") != std::string::npos) return run_search(args[0]);
  const std::optional<common::SamapiRequest> request = request_for(args);
  if (!request) {
    platform::error_write(QUERY_USAGE);
    return EXIT_FAILURE_OR_USAGE;
  }
  if (!samapi::samapi_present()) {
    platform::error_printf("samapi: no callbook answers under id %u\n", samapi::samapi_multiplex_id());
    return EXIT_FAILURE_OR_USAGE;
  }
  std::uint8_t reply[common::SAMAPI_RECORD_REPLY_SIZE] = {};
  if (request->bytes[common::REQUEST_CODE_OFFSET] == common::SAMAPI_ZIP_LOOKUP) {
    const std::uint8_t status = samapi::samapi_call(*request, reply, common::SAMAPI_ZIP_REPLY_SIZE);
    print_status(status);
    if (status == 0) {
      char text[32] = {};
      std::memcpy(text, reply + common::REPLY_DATA_OFFSET, sizeof text - 1);
      platform::console_printf("zip information: %s\n", text);
    }
    return exit_code_for(status);
  }
  const std::uint8_t status = samapi::samapi_call(*request, reply, sizeof reply);
  print_status(status);
  const bool carries_entry =
      status == 0 || (status == 1 && request->bytes[common::REQUEST_CODE_OFFSET] == common::SAMAPI_FIND_NAME);
  if (carries_entry) {
    const common::CallbookRecord record = common::decode_reply_record(reply);
    print_record(record);
    print_place(place_of(record, *registered_places()));
  }
  if (status == 1 && request->bytes[common::REQUEST_CODE_OFFSET] == common::SAMAPI_FIND_CALL) {
    platform::console_printf("%s is not in the callbook\n", args[0].c_str());
  }
  return exit_code_for(status);
}

}  // namespace samapi
