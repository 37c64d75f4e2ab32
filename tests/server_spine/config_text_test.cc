// Unit tests of the pure text operations of the spine: configuration trimming, the
// init-line cut, the configuration file names and the joining of the input line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/brevix_config_format.h"
#include "common/config_text.h"
#include "server/input_line.h"

namespace {

TEST(TrimConfigLine, Table) {
  struct Row {
    const char* source;
    const char* expected;
  };
  const Row rows[] = {
      {"; only a remark\n", ""},
      {"   # remark after blanks\n", ""},  // a copy made only of blanks is empty
      {"\t\tC:\\BBS\\INIT.SRV\n", "C:\\BBS\\INIT.SRV"},
      {"  C:\\BBS\n", "  C:\\BBS"},
      {"C:\\BBS\\INIT.SYS     ; the init file\n", "C:\\BBS\\INIT.SYS"},
      {"\xe9t\xe9\n", "t\xe9"},  // bytes from 128 count as control characters
      {"value\twith tab\t \n", "value\twith tab\t"},
      {"", ""},
  };
  for (const Row& row : rows) {
    char buffer[128];
    common::trim_config_line(buffer, row.source);
    EXPECT_STREQ(buffer, row.expected) << row.source;
  }
}

TEST(TrimConfigLine, InPlace) {
  char text[] = "\t C:\\SAM ; remark\n";
  common::trim_config_line(text, text);
  EXPECT_STREQ(text, " C:\\SAM");
}

TEST(CutInitLine, KeepsBlanksAndCutsAtRemarkOrLineEnd) {
  char text[] = "  C:\\BBS\\SYSTEM\\   ; remark\n";
  common::cut_init_line(text, text);
  EXPECT_STREQ(text, "  C:\\BBS\\SYSTEM\\   ");
  char hash[] = " #counted\n";
  common::cut_init_line(hash, hash);
  EXPECT_STREQ(hash, " ");
}

TEST(ConfigFileName, CutAtFirstDotThenBareName) {
  struct Row {
    const char* program;
    const char* beside;
    const char* bare;
  };
  const Row rows[] = {
      {"C:\\BBS\\BREVIX.EXE", "C:\\BBS\\BREVIX.CFG", "BREVIX.CFG"},
      {"C:\\BBS.V2\\BREVIX.EXE", "C:\\BBS.CFG", "BBS.CFG"},
      {"/srv/bbs/pg/brevix", "/srv/bbs/pg/brevix.CFG", "brevix.CFG"},
      {"BREVIX", "BREVIX.CFG", "BREVIX.CFG"},
  };
  for (const Row& row : rows) {
    char name[80];
    ASSERT_TRUE(common::make_config_file_name(row.program, name));
    EXPECT_STREQ(name, row.beside);
    common::strip_directory(name);
    EXPECT_STREQ(name, row.bare);
  }
}

TEST(ConfigFileName, TooLongForTheFieldIsRefused) {
  std::string program = "/" + std::string(75, 'd') + "/brevix";
  char name[80];
  EXPECT_FALSE(common::make_config_file_name(program.c_str(), name));
  EXPECT_STREQ(name, "");
}

TEST(BuildInputLine, Table) {
  struct Row {
    std::vector<const char*> words;
    std::string expected;
  };
  const std::string long_word(100, 'x');
  const std::string word_of_80(80, 'a');
  const std::vector<Row> rows = {
      {{}, ""},
      {{"n0call", "is", "here"}, "n0call is here"},
      {{"n0call", "is", "here\r"}, "n0call is here"},
      {{"\r"}, ""},
      {{"c", "\r"}, "c"},
      {{"two\r\n"}, "two"},
      {{long_word.c_str()}, std::string(81, 'x')},
      {{word_of_80.c_str(), "b", "c"}, word_of_80 + " "},
  };
  for (const Row& row : rows) {
    char line[server::INPUT_LINE_CHARACTERS + 1];
    server::build_input_line(static_cast<int>(row.words.size()), row.words.data(), line);
    EXPECT_EQ(std::string(line), row.expected);
  }
}

}  // namespace
