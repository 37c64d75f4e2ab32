// The settings file of the PG entry, in the form of common/settings_file.h:
// "NAME=value" assignments and "export NAME=value ..." lines, comments after "#".
// Values may be quoted with ' or "; nothing is expanded.
#pragma once

#include <map>
#include <string>

namespace pg_entry {

struct PgSettings {
  std::string fbb_conf = "/etc/ax25/fbb/fbb.conf";        // FBBCONF
  std::string system_directory = "/var/lib/brevix/bbs/";  // SYSDIR
  std::string brevix = "/usr/lib/brevix/pg/brevix";       // BREVIX
  std::string tavold = "/usr/bin/tavold";                 // TAVOLD
  std::map<std::string, std::string> exported;            // set for brevix's run
};

// Reads the file over the defaults: 1 when every line was read, 0 when a line is no
// assignment or longer than common::MAX_SETTINGS_LINE (named with its number on the error
// stream, the others still taken), -1 when the file cannot be opened (the defaults stay).
int read_pg_settings(const std::string& path, PgSettings& settings);

}  // namespace pg_entry
