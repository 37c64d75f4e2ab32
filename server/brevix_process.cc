// The run of a brevix process, with the exit code the BBS reads back.
#include "server/brevix_process.h"

#include "platform/run_end.h"
#include "samapi/engine/short_run_settings.h"
#include "server/brevix_run.h"
#include "server/exit_codes.h"

namespace server {

void run_brevix_process(int argc, const char* const* argv) {
  samapi::configure_for_short_runs();
  try {
    platform::end_run(brevix_run(argc, argv));
  } catch (...) {
    platform::end_run_after_exception("brevix", EXIT_TO_BBS);
  }
}

}  // namespace server
