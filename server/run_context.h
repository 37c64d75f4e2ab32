// What one run of the lookup server comes to know as it goes, beside its configuration:
// the state file of the user it serves and the stamp of the release it reads. Each run
// starts with a fresh one, so no run inherits another's.
#pragma once

#include "server/dialogue_state.h"
#include "server/release_stamp.h"

namespace server {

struct RunContext {
  char state_file_name[STATE_FILE_NAME_BUFFER] = {};
  ReleaseStamp release_stamp;
};

}  // namespace server
