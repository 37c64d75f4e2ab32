// Comparing a stamp line with the version stamp of the SAM release.
#include "server/release_stamp.h"

#include <cstring>
#include <string>

#include "common/version_stamp.h"
#include "platform/dos_file.h"
#include "server/path_buffer.h"
#include "server/run_failure.h"
#include "server/server_config.h"

namespace server {

int check_version_stamp(const char* line) {
  ServerConfig& config = server_config();
  if (config.version_stamp[0] == '\0') {
    const char* name = "\\samdb1.dat";
    char path[PATH_BUFFER_SIZE];
    if (!form_path(path, config.sam_directory, name))
      report_cannot_open((std::string(config.sam_directory) + name).c_str());
    auto file = platform::DosFile::open(path, platform::FileMode::read_binary);
    if (!file) report_cannot_open(path);
    common::read_stamp_line_from(*file, config.version_stamp, common::VERSION_STAMP_BUFFER);
    config.version_stamp[common::VERSION_STAMP_BUFFER] = '\0';
  }
  return std::strcmp(line, config.version_stamp) == 0 ? 1 : 0;
}

}  // namespace server
