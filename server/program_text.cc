// The banner and credit lines, the few texts the server prints without the message
// file: in the usage text and ahead of the menu help.
#include "server/program_text.h"

#include "platform/console.h"

namespace server {

void print_banner_and_credits() {
  platform::console_printf("BREVIX.EXE Version %s %s\n", PROGRAM_VERSION,
                           "- callbook lookup for packet BBS users, free for amateur radio use");
  platform::console_write("Station data by courtesy of the makers of the SAM callbook database\n");
  platform::console_write("and of SAMAPI, the callbook interface through which it is read.\n");
}

}  // namespace server
