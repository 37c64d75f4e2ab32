// Splitting a typed line into PG program words, as the Linux BBS's shell does for
// plain words (no quotes, globs or expansions are emulated: no shell is involved).
#include "tools/pg-session/pg_words.h"

namespace pg_session {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> split_bbs_words(std::string line, bool carriage_return) {
  if (line.size() > BBS_LINE_CHARACTERS) line.resize(BBS_LINE_CHARACTERS);
  if (carriage_return) line += '\r';
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    if (!is_blank(c)) {
      word += c;
      continue;
    }
    if (!word.empty()) words.push_back(word);
    word.clear();
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

}  // namespace pg_session
