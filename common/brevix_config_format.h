// BREVIX.CFG, the lookup server's configuration, as brevix and brevix-session both read
// it: the file's name formed from the program's path, and its value lines in order
// (bbs_init_path, state_path_prefix, sam_directory, zip_page_size).
#pragma once

#include <cstddef>
#include <string>

#include "common/text_lines.h"

namespace common {

// Size of a configuration piece: a line is read at most this many characters at a time.
constexpr int CONFIG_PIECE_CHARACTERS = 80;

// Bytes of the field a configuration file's name is kept in, its terminator included.
constexpr std::size_t CONFIG_FILE_NAME_BYTES = 80;

// The program path up to its first "." (all of it without one), then ".CFG".
std::string config_name_beside(const char* program_path);

// config_name_beside into output (CONFIG_FILE_NAME_BYTES). False, leaving output
// empty, when the name does not fit.
bool make_config_file_name(const char* program_path, char* output);

// Reduces a configuration file name in place to the bare name searched for: the run
// of letters and digits before its first ".", and everything from that "." on.
void strip_directory(char* text);

// Reads pieces of at most 80 characters until one is a value line after
// trim_config_line; stores it in destination (81 bytes) and returns true, or returns
// false at the end of the text with destination unchanged.
bool read_config_line(TextLines& lines, char* destination);

}  // namespace common
