// The failure reports that end a run with exit code 0: a file the run cannot do
// without, and a failure of the callbook interface.
#include "server/run_failure.h"

#include "platform/console.h"
#include "platform/run_end.h"
#include "samapi/multiplex/samapi_client.h"
#include "server/exit_codes.h"
#include "server/message_catalogue.h"
#include "server/message_file.h"

namespace server {

namespace {

// Before the message file is open (the usage path) the two blocks of the callbook
// report have no text to come from; these lines stand in for them.
constexpr const char* FIXED_SAMAPI_FAILED = "The callbook service is not answering.\n";
constexpr const char* FIXED_FAILURE_TAIL = "Please tell the sysop. Back to the BBS.\n";

}  // namespace

void report_cannot_open(const char* file_name) {
  platform::console_printf("%s ", file_name);
  print_message_block(BLOCK_CANNOT_OPEN);
  print_message_block(BLOCK_FAILURE_TAIL);
  platform::end_run(EXIT_TO_BBS);
}

void report_samapi_failure(int status) {
  platform::console_printf("%d ", status);
  if (message_file() != nullptr) {
    print_message_block(BLOCK_SAMAPI_FAILED);
    print_message_block(BLOCK_FAILURE_TAIL);
  } else {
    platform::console_write(FIXED_SAMAPI_FAILED);
    platform::console_write(FIXED_FAILURE_TAIL);
  }
  if (!samapi::samapi_present()) platform::console_write("SAMAPI not loaded\n");
  platform::end_run(EXIT_TO_BBS);
}

void require_samapi() {
  if (!samapi::samapi_present()) report_samapi_failure(-1);
}

}  // namespace server
