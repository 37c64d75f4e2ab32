// Reading and comparing the version stamp of the SAM release.
#include "server/version_stamp.h"

#include <cstring>
#include <string>

#include "common/zip_index_format.h"
#include "server/path_buffer.h"
#include "server/run_failure.h"
#include "server/server_config.h"

namespace server {

// The buffer is made an empty text before the read, so size has to be at least 1.
void read_stamp_line(platform::DosFile& file, char* line, std::size_t size) {
  line[0] = '\0';
  file.read_line(line, size);
}

int check_version_stamp(const char* line) {
  ServerConfig& config = server_config();
  // An empty stamp in the shared configuration stands for "not read yet"; once it holds a line,
  // later calls go straight to the comparison.
  if (config.version_stamp[0] == '\0') {
    const char* name = "\\samdb1.dat";
    char path[PATH_BUFFER_SIZE];
    if (!form_path(path, config.sam_directory, name)) report_cannot_open((std::string(config.sam_directory) + name).c_str());
    auto file = platform::DosFile::open(path, platform::FileMode::read_binary);
    if (!file) report_cannot_open(path);
    read_stamp_line(*file, config.version_stamp, common::VERSION_STAMP_BUFFER);
    // This index lies one past the size given to the read, so the array needs VERSION_STAMP_BUFFER
    // + 1 elements.
    config.version_stamp[common::VERSION_STAMP_BUFFER] = '\0';
  }
  return std::strcmp(line, config.version_stamp) == 0 ? 1 : 0;
}

}  // namespace server
