// The user's lines as a node delivers them, and the line ends sent back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/line_assembler.h"
#include "tools/session/user_lines.h"

namespace {

std::vector<std::string> lines_of(const std::vector<std::string>& pieces) {
  common::LineAssembler assembler;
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
      {{long_line + "\r"}, {std::string(common::LONGEST_USER_LINE, 'x')}},
      {{long_line.substr(0, 200), long_line.substr(0, 100) + "\rnext\r"},
       {std::string(common::LONGEST_USER_LINE, 'x'), "next"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(lines_of(row.pieces), row.lines) << ::testing::PrintToString(row.pieces);
  }
}

// Telnet commands as clients send them; each row is also fed one byte per read, so
// that every command is split between reads somewhere.
TEST(LineAssembler, TakesTelnetCommandsOutWhole) {
  struct Row {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string iac = "\xff";
  const std::string naws_80_by_24 = iac + "\xfa\x1f" + std::string("\0P\0\x18", 4) + iac + "\xf0";
  const std::string naws_13_by_10 = iac + "\xfa\x1f" + std::string("\0\r\0\n", 4) + iac + "\xf0";
  const Row rows[] = {
      {"k1" + naws_80_by_24 + "hla\r", {"k1hla"}},
      {"k1" + naws_13_by_10 + "hla\r", {"k1hla"}},
      // A client's opening: DO SGA, WILL TTYPE, WILL NAWS, then its terminal type.
      {iac + "\xfd\x03" + iac + "\xfb\x18" + iac + "\xfb\x1f" + iac + "\xfa\x18" + std::string("\0", 1) + "XTERM" +
           iac + "\xf0k1abc\r\n",
       {"k1abc"}},
      // Option bytes that look like line ends or letters: WONT ECHO, DONT 13, DO 'A'.
      {"a" + iac + "\xfc\x01" + iac + "\xfe\r" + iac + "\xfd" + "Ab\r", {"ab"}},
      // Two-byte commands (NOP, AYT, GA, a stray SE), also between CR and LF.
      {"a" + iac + "\xf1" + iac + "\xf6" + iac + "\xf9" + iac +
           "\xf0"
           "b\r" +
           iac + "\xf1\nc\r",
       {"ab", "c"}},
      // IAC IAC is a 0xFF byte, within a subnegotiation too; IAC before no command
      // stands alone.
      {"a" + iac + iac + "b" + iac + "c\r", {"abc"}},
      {iac + "\xfa\x18" + iac + iac + "\r" + iac + "\xf0" + "d\r", {"d"}},
      // A subnegotiation that never ends hides the rest.
      {"a\r" + iac + "\xfa\x1f\rb\r", {"a"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(lines_of({row.bytes}), row.lines) << ::testing::PrintToString(row.bytes);
    std::vector<std::string> bytes;
    for (char c : row.bytes) bytes.emplace_back(1, c);
    EXPECT_EQ(lines_of(bytes), row.lines) << "one byte per read: " << ::testing::PrintToString(row.bytes);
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
