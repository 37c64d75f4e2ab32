// The open message file of the run, shared by the catalogue's printing operations and
// the failure reports that must know whether any message text can be printed.
#pragma once

#include "platform/dos_file.h"

namespace server {

// Size of the buffer every message-file line is read into: pieces of 255 characters.
constexpr int MESSAGE_LINE_BUFFER = 256;

// The stream opened by open_message_file, or nullptr before that.
platform::DosFile* message_file();

}  // namespace server
