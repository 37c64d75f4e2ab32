// The "$" placeholders of message texts: a code letter after "$" stands for a text of
// the BBS or of the user, taken from ServerConfig.
#include <string_view>

#include "platform/console.h"
#include "server/message_catalogue.h"
#include "server/server_config.h"

namespace server {

namespace {

// The text that "$" followed by code stands for; empty for an unknown code, which is
// consumed with its "$" and writes nothing.
std::string_view placeholder_text(char code) {
  const ServerConfig& config = server_config();
  switch (code) {
    case '$': return "$";
    case 'I': return config.user_text_I;
    case 'O': return config.bbs_text_O;
    case 'U': return config.user_text_U;
    case 'V': return config.bbs_text_V;
    case 'W': return "\n";
    case 'c': return config.bbs_text_c;
    default: return std::string_view();
  }
}

}  // namespace

void expand_placeholders(const char* text) {
  const char* run = text;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '$') continue;
    platform::console_write(std::string_view(run, static_cast<std::size_t>(p - run)));
    // A "$" with nothing after it ends the text: there is no code to consume.
    if (p[1] == '\0') return;
    ++p;
    platform::console_write(placeholder_text(*p));
    run = p + 1;
  }
  platform::console_write(run);
}

}  // namespace server
