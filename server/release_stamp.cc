// Comparing a stamp line with the version stamp of the SAM release, and opening the
// files that must carry it.
#include "server/release_stamp.h"

#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/dos_file.h"
#include "server/message_catalogue.h"
#include "server/path_buffer.h"
#include "server/run_failure.h"
#include "server/server_config.h"

namespace server {

bool ReleaseStamp::matches(const char* line) {
  if (stamp_[0] == '\0') {
    const char* sam_directory = server_config().sam_directory;
    const char* name = "\\samdb1.dat";
    char path[PATH_BUFFER_SIZE];
    if (!form_path(path, sam_directory, name)) report_cannot_open((std::string(sam_directory) + name).c_str());
    auto file = platform::DosFile::open(path, platform::FileMode::read_binary);
    if (!file) report_cannot_open(path);
    common::read_stamp_line_from(*file, stamp_, common::VERSION_STAMP_BUFFER);
    stamp_[common::VERSION_STAMP_BUFFER] = '\0';
  }
  return std::strcmp(line, stamp_) == 0;
}

std::unique_ptr<platform::DosFile> ReleaseStamp::open_file_of_release(const char* file_name) {
  char path[PATH_BUFFER_SIZE];
  if (!form_path(path, server_config().sam_directory, file_name)) return nullptr;
  auto file = platform::DosFile::open(path, platform::FileMode::read_binary);
  if (!file) return nullptr;
  char line[common::VERSION_STAMP_BUFFER];
  common::read_stamp_line_from(*file, line, sizeof line);
  if (!matches(line)) {
    platform::console_printf("%s ", path);
    print_message_block(BLOCK_STAMP_DIFFERS);
    print_message_block(BLOCK_FAILURE_TAIL);
    return nullptr;
  }
  return file;
}

}  // namespace server
