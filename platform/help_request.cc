#include "platform/help_request.h"

#include <cstring>

#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/run_end.h"

namespace platform {

void answer_help_request(int argc, char** argv, const char* usage) {
  if (argc != 2) return;
  const char* word = argv[1];
  if (std::strcmp(word, "--help") != 0 && std::strcmp(word, "-h") != 0) return;
  if (path_exists(word)) return;
  console_write(usage);
  end_run(0);
}

}  // namespace platform
