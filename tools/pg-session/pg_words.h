// How the Linux BBS turns a typed line into the words of a PG program's command line.
#pragma once

#include <string>
#include <vector>

namespace pg_session {

// The longest line the BBS passes on; the rest is cut.
constexpr std::size_t BBS_LINE_CHARACTERS = 80;

// Splits line (without its line end) on blanks and tabs. From level 1 on the BBS
// leaves the line's carriage return behind the last word: an empty line gives the one
// word "\r", trailing blanks give "\r" as a word of its own.
std::vector<std::string> split_bbs_words(std::string line, bool carriage_return);

}  // namespace pg_session
