// The PG entry's settings, read without a shell, so that the entry starts no process
// of its own before brevix.
#include "tools/pg-entry/pg_settings.h"

#include "common/settings_file.h"

namespace pg_entry {

int read_pg_settings(const std::string& path, PgSettings& settings) {
  return common::read_settings_file(path, "brevix PG entry", [&settings](const common::Setting& setting) {
    if (setting.name == "FBBCONF") settings.fbb_conf = setting.value;
    else if (setting.name == "SYSDIR") settings.system_directory = setting.value;
    else if (setting.name == "BREVIX") settings.brevix = setting.value;
    else if (setting.name == "TAVOLD") settings.tavold = setting.value;
    if (setting.exported) settings.exported[setting.name] = setting.value;
  });
}

}  // namespace pg_entry
