// Joining a directory and a file name into one bounded path buffer.
#include "server/path_buffer.h"

#include <cstring>

namespace server {

int form_path(char* output, const char* directory, const char* file_name) {
  std::size_t directory_length = std::strlen(directory);
  std::size_t name_length = std::strlen(file_name);
  if (directory_length + name_length >= PATH_BUFFER_SIZE) {
    output[0] = '\0';
    return 0;
  }
  std::memcpy(output, directory, directory_length);
  std::memcpy(output + directory_length, file_name, name_length + 1);
  return 1;
}

}  // namespace server
