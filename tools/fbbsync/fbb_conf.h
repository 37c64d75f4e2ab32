// The settings of the Linux BBS that fbbsync needs, read from its fbb.conf or from a
// saved listing of `fbbgetconf -a`.
#pragma once

#include <string>

namespace fbbsync {

struct FbbSettings {
  std::string callsign;
  std::string ssid = "1";
  std::string locator;
  std::string city;
  std::string data_directory = "/var/ax25/fbb";
  std::string messages_directory = "/var/ax25/fbb/mail";
  std::string compressed_directory = "/var/ax25/fbb/binmail";
  std::string fbbdos = "*,*,/var/ax25/fbb/fbbdos,*,*,*,*,*";
  std::string yapp_directory = "/var/ax25/fbb/fbbdos/yapp";
  std::string docs_directory = "/usr/share/doc/fbb";
  std::string sysop_first_name;
  std::string sysop_callsign;
};

// Reads "key = value" lines (a line whose first non-blank is "#" is a comment) or the
// "s key<TAB>value" lines that fbbgetconf prints. As the BBS does, a key is known by
// its first four letters in any case; values keep everything but surrounding blanks.
// Keys not given keep the BBS's defaults. Returns 1, or 0 when the file cannot be read.
int read_fbb_settings(const std::string& path, FbbSettings& settings);

}  // namespace fbbsync
