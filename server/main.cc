// BREVIX, the callbook lookup server that the BBS runs once for every line a user
// types inside the service.
#include "server/brevix_run.h"

#include "platform/run_end.h"

// A failure of the run itself ends it as every other failure report does: back to the
// BBS (exit code 0).
int main(int argc, char** argv) {
  try {
    server::brevix_run(argc, argv);
  } catch (...) {
    platform::end_run_after_exception("brevix", 0);
  }
}
