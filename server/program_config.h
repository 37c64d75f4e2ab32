// BREVIX.CFG, the lookup server's own configuration: found beside the program or
// along the search path, its first four value lines fill ServerConfig.
#pragma once

#include "server/text_lines.h"

namespace server {

// Size of a configuration piece: a line is read at most this many characters at a time.
constexpr int CONFIG_PIECE_CHARACTERS = 80;

// Locates and reads BREVIX.CFG for the program started as program_path; fills
// config_file_name, config_text (the whole file, which the message-file choice reads
// again from memory), bbs_init_path, state_path_prefix, sam_directory and
// zip_page_size. A file that cannot be found or opened, or a value too long for its
// field, prints "%s Cannot be opened.\n\n" and ends the run with exit code 0.
void load_program_config(const char* program_path);

// The program path up to its first "." (all of it without one), then ".CFG", into
// output (80 bytes). Returns 0, leaving output empty, when the name does not fit.
int make_config_file_name(const char* program_path, char* output);

// Reduces a configuration file name in place to the bare name searched for: the run
// of letters and digits before its first ".", and everything from that "." on.
void strip_directory(char* text);

// Reads pieces of at most 80 characters until one is a value line after
// trim_config_line; stores it in destination (81 bytes) and returns 1, or returns 0 at
// the end of the text with destination unchanged.
int read_config_line(TextLines& lines, char* destination);

}  // namespace server
