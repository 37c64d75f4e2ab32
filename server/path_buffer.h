// Paths of the lookup server are formed in 80-byte buffers, a directory text followed by
// a file name that begins with a backslash. A path that does not fit is refused whole:
// cutting it would name another file.
#pragma once

#include <cstddef>

namespace server {

constexpr std::size_t PATH_BUFFER_SIZE = 80;

// Writes directory followed by file_name into output (PATH_BUFFER_SIZE bytes). Returns 1,
// or 0 with output empty when the two together exceed 79 characters.
int form_path(char* output, const char* directory, const char* file_name);

}  // namespace server
