// The user's lines as a node delivers them, and the line ends sent back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/session/user_lines.h"

namespace {

std::vector<std::string> lines_of(const std::vector<std::string>& pieces) {
  session::LineAssembler assembler;
  std::vector<std::string> lines;
  for (const std::string& piece : pieces) assembler.feed(piece, lines);
  return lines;
}

TEST(LineAssembler, TakesEveryLineEndAndOnlyPrintableBytes) {
  struct Row {
    std::vector<std::string> pieces;
    std::vector<std::string> lines;
  };
  const std::string long_line(300, 'x');
  const Row rows[] = {
      {{"c\rk1abc\r"}, {"c", "k1abc"}},
      {{"c\nk1abc\n"}, {"c", "k1abc"}},
      {{"c\r\nk1abc\r\n"}, {"c", "k1abc"}},
      // A CR LF split between two reads is one line end; CR CR is an empty line.
      {{"c\r", "\nk1abc\r\r"}, {"c", "k1abc", ""}},
      {{"\n\r\n"}, {"", ""}},
      {{"no end yet"}, {}},
      {{std::string("k1\x01"
                    "a\tb\x7f"
                    "c\xff\x80",
                    10) +
        "\r"},
       {"k1abc"}},
      {{long_line + "\r"}, {std::string(session::LONGEST_USER_LINE, 'x')}},
      {{long_line.substr(0, 200), long_line.substr(0, 100) + "\rnext\r"},
       {std::string(session::LONGEST_USER_LINE, 'x'), "next"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(lines_of(row.pieces), row.lines) << ::testing::PrintToString(row.pieces);
  }
}

TEST(LineEndTranslator, GivesEveryLineEndAsTheNodeWants) {
  struct Row {
    const char* line_end;
    std::vector<std::string> pieces;
    std::string sent;
  };
  const Row rows[] = {
      {"\r", {"one\ntwo\n> "}, "one\rtwo\r> "},
      {"\r\n", {"one\ntwo\n> "}, "one\r\ntwo\r\n> "},
      {"\r", {"one\r\ntwo\r", "\nthree\r"}, "one\rtwo\rthree\r"},
      {"\r\n", {"a\r", "\n", "\n"}, "a\r\n\r\n"},
  };
  for (const Row& row : rows) {
    session::LineEndTranslator translator(row.line_end);
    std::string sent;
    for (const std::string& piece : row.pieces) sent += translator.translate(piece);
    EXPECT_EQ(sent, row.sent) << ::testing::PrintToString(row.pieces);
  }
}

}  // namespace
