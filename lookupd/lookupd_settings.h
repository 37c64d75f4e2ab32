// The settings of brevix-lookupd, /etc/brevix/lookupd.conf: NAME=value lines in the
// form of common/settings_file.h, read without a shell.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "samapi/engine/station_book.h"

namespace lookupd {

struct ListenAddress {
  std::string host;  // a numeric IPv4 or IPv6 address
  int port = 0;
};

struct LookupSettings {
  std::vector<ListenAddress> listen{{"127.0.0.1", 8073}};           // LISTEN, HTTP
  std::vector<ListenAddress> line_listen{{"127.0.0.1", 2000}};      // LINE_LISTEN, the line service
  int max_connections = 256;                                        // MAX_CONNECTIONS, of each listener
  int max_connections_per_address = 32;                             // MAX_CONNECTIONS_PER_ADDRESS
  int max_request_bytes = 8192;                                     // MAX_REQUEST_BYTES: line, headers, body
  int request_seconds = 10;                                         // REQUEST_TIMEOUT
  int answers_per_second = 20;                                      // ANSWERS_PER_SECOND, per address
  bool limit_loopback = false;                                      // LIMIT_LOOPBACK: this machine's too
  int session_seconds = 3600;                                       // SESSION_LIFETIME
  int search_limit = 100;                                           // SEARCH_LIMIT: most stations a page
  int search_rows = static_cast<int>(samapi::DEFAULT_SEARCH_ROWS);  // SEARCH_ROWS: most rows a search reads
  std::vector<std::string> passwords;                               // PASSWORDS; empty: any is taken
  std::map<std::string, std::string> exported;                      // SAMAPI, SAMAPI_REGISTRY
};

// Reads the file over the defaults. Returns 1 when every line was taken, 0 when a line
// or a value was refused (each named on the error stream, the defaults kept for it),
// -1 when the file cannot be opened.
int read_lookup_settings(const std::string& path, LookupSettings& settings);

// An "address:port" or "[v6 address]:port"; false when it is neither.
bool parse_listen_address(const std::string& text, ListenAddress& address);

}  // namespace lookupd
