// Taking lookupd.conf's values, each checked for what it must be.
#include "lookupd/lookupd_settings.h"

#include <arpa/inet.h>

#include <sstream>

#include "common/bounded_number.h"
#include "common/settings_file.h"

namespace lookupd {

namespace {

constexpr const char* WHO = "brevix-lookupd";

std::vector<std::string> words(const std::string& value) {
  std::vector<std::string> list;
  std::istringstream in(value);
  for (std::string word; in >> word;) list.push_back(word);
  return list;
}

struct NumberSetting {
  const char* name;
  int LookupSettings::*field;
  int lowest, highest;
  const char* why;
};

const NumberSetting NUMBERS[] = {
    {"MAX_CONNECTIONS", &LookupSettings::max_connections, 1, 65536, "must be a number from 1 to 65536"},
    {"MAX_CONNECTIONS_PER_ADDRESS", &LookupSettings::max_connections_per_address, 1, 65536,
     "must be a number from 1 to 65536"},
    {"MAX_REQUEST_BYTES", &LookupSettings::max_request_bytes, 1024, 1048576,
     "must be a number of bytes from 1024 to 1048576"},
    {"REQUEST_TIMEOUT", &LookupSettings::request_seconds, 1, 3600, "must be a number of seconds from 1 to 3600"},
    {"ANSWERS_PER_SECOND", &LookupSettings::answers_per_second, 1, 1000000, "must be a number from 1 to 1000000"},
    {"SESSION_LIFETIME", &LookupSettings::session_seconds, 60, 604800, "must be a number of seconds from 60 to 604800"},
    {"SEARCH_LIMIT", &LookupSettings::search_limit, 1, 10000, "must be a number from 1 to 10000"},
    {"SEARCH_ROWS", &LookupSettings::search_rows, 1, 100000000, "must be a number from 1 to 100000000"},
};

}  // namespace

bool parse_listen_address(const std::string& text, ListenAddress& address) {
  std::string host, port;
  if (text.starts_with("[")) {
    const std::size_t close = text.find("]:");
    if (close == std::string::npos) return false;
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  unsigned char bytes[sizeof(struct in6_addr)];
  const bool v4 = inet_pton(AF_INET, host.c_str(), bytes) == 1;
  if (!v4 && inet_pton(AF_INET6, host.c_str(), bytes) != 1) return false;
  const std::optional<int> number = common::bounded_number(port, 1, 65535);
  if (!number) return false;
  address = ListenAddress{host, *number};
  return true;
}

int read_lookup_settings(const std::string& path, LookupSettings& settings) {
  return common::read_checked_settings(path, WHO, [&](const common::Setting& setting) -> const char* {
    const std::string& name = setting.name;
    const std::string& value = setting.value;
    if (setting.exported) {
      if (name != "SAMAPI" && name != "SAMAPI_REGISTRY") return "is not exported by brevix-lookupd";
      settings.exported[name] = value;
      return nullptr;
    }
    if (name == "LISTEN" || name == "LINE_LISTEN") {
      std::vector<ListenAddress> addresses;
      for (const std::string& word : words(value)) {
        ListenAddress address;
        if (!parse_listen_address(word, address))
          return "must be address:port items ([address]:port for IPv6) or empty";
        addresses.push_back(address);
      }
      (name == "LISTEN" ? settings.listen : settings.line_listen) = addresses;
      return nullptr;
    }
    if (name == "LIMIT_LOOPBACK") {
      if (value != "yes" && value != "no") return "must be yes or no";
      settings.limit_loopback = value == "yes";
      return nullptr;
    }
    if (name == "PASSWORDS") {
      settings.passwords = words(value);
      return nullptr;
    }
    for (const NumberSetting& number : NUMBERS) {
      if (name != number.name) continue;
      const std::optional<int> taken = common::bounded_number(value, number.lowest, number.highest);
      if (!taken) return number.why;
      settings.*number.field = *taken;
      return nullptr;
    }
    return "is not a setting of brevix-lookupd";
  });
}

}  // namespace lookupd
