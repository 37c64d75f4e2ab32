// BREVIX, the callbook lookup server that the BBS runs once for every line a user
// types inside the service.
#include "platform/run_end.h"
#include "server/brevix_run.h"
#include "server/exit_codes.h"

// A failure of the run itself ends it as every other failure report does: back to the
// BBS.
int main(int argc, char** argv) {
  try {
    platform::end_run(server::brevix_run(argc, argv));
  } catch (...) {
    platform::end_run_after_exception("brevix", server::EXIT_TO_BBS);
  }
}
