// Joining the words of the command line into the input line.
#include "server/input_line.h"

#include <cstring>

namespace server {

void build_input_line(int word_count, const char* const* words, char* line) {
  std::size_t length = 0;
  for (int i = 0; i < word_count; ++i) {
    std::size_t word_length = std::strlen(words[i]);
    // From its second call on, the Linux BBS leaves the line's carriage return on the
    // last word, and an empty line arrives as a lone "\r".
    while (word_length > 0 && (words[i][word_length - 1] == '\r' || words[i][word_length - 1] == '\n')) --word_length;
    if (word_length == 0) continue;
    if (length > 0 && length < INPUT_LINE_CHARACTERS) line[length++] = ' ';
    for (std::size_t j = 0; j < word_length && length < INPUT_LINE_CHARACTERS; ++j) line[length++] = words[i][j];
  }
  line[length] = '\0';
}

}  // namespace server
