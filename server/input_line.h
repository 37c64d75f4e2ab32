// The input line of a turn: the words of the user's line, as the BBS passes them on
// the command line, joined again with single blanks.
#pragma once

#include <cstddef>

namespace server {

// The longest input line the dialogue looks at; longer lines are cut.
constexpr std::size_t INPUT_LINE_CHARACTERS = 81;

// Joins the words with one blank between two, into line (INPUT_LINE_CHARACTERS + 1
// bytes). A line end is never part of what the user typed: trailing carriage returns
// and line feeds are dropped from each word first, and a word left empty is no word.
void build_input_line(int word_count, const char* const* words, char* line);

}  // namespace server
