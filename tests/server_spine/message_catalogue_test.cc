// In-process tests of the message catalogue (blocks, label lines, placeholders, the
// choice of file by language) and of reading BREVIX.CFG and INIT.SRV, with the
// console captured and the end of a run turned into an exception.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/run_end.h"
#include "server/bbs_init_file.h"
#include "server/message_catalogue.h"
#include "server/program_config.h"
#include "server/server_config.h"
#include "tests/support/scratch_dir.h"

namespace {

struct RunEnded {
  int exit_code;
};

[[noreturn]] void throw_run_end(int exit_code) { throw RunEnded{exit_code}; }

class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    server::server_config() = server::ServerConfig{};
    platform::set_run_end_handler(throw_run_end);
    setenv("DOS_DRIVE_C", scratch.path().c_str(), 1);
  }
  void TearDown() override {
    platform::set_run_end_handler(nullptr);
    unsetenv("DOS_DRIVE_C");
  }

  // Writes a configuration file and leaves it as load_program_config would have found
  // and read it.
  void use_config(const char* file, const char* name, const std::string& text) {
    scratch.write(file, text);
    server::ServerConfig& config = server::server_config();
    std::strcpy(config.config_file_name, name);
    config.config_text = *platform::read_whole_file(name, platform::FileMode::read_text);
  }

  // Opens text as the message file through a configuration of five significant lines.
  void open_messages(const std::string& text) {
    scratch.write("MSG.TXT", text);
    use_config("B.CFG", "C:\\B.CFG", "a\nb\nc\n0\nC:\\MSG.TXT\n");
    server::open_message_file();
  }

  std::string block(std::int16_t n) {
    platform::ConsoleCapture capture;
    server::print_message_block(n);
    return capture.output();
  }
  std::string label(std::int16_t n) {
    platform::ConsoleCapture capture;
    server::print_label_line(n);
    return capture.output();
  }

  test_support::ScratchDir scratch;
};

const char* const WORKED_EXAMPLE =
    "# captions\n"
    "January\n"
    "February\n"
    "Price in $$:\n"
    "; greeting\n"
    "Welcome.$WPlease choose:\n"
    "  A, B or C ; three choices\n"
    "#\n"
    "#\n"
    "Bye.\n";

TEST_F(Catalogue, WorkedExample) {
  open_messages(WORKED_EXAMPLE);
  EXPECT_EQ(block(1), "January\nFebruary\nPrice in $:\n");
  EXPECT_EQ(block(2), "Welcome.\nPlease choose:\n  A, B or C ; three choices\n");
  EXPECT_EQ(block(3), "Bye.\n");
  EXPECT_EQ(label(3), "Price in $: ");
  EXPECT_EQ(label(5), "  A, B or C  ");
  EXPECT_EQ(label(6), "Bye. ");
  for (std::int16_t missing : {0, -1, 4}) EXPECT_EQ(block(missing), "");
  EXPECT_EQ(label(7), "");
  EXPECT_EQ(label(0), "");
}

TEST_F(Catalogue, EmptyLinesBlankHashAndLastLineWithoutNewline) {
  open_messages("one\n\ntwo\n;\n\n;\n #text\n;\nlast$\n;\nend");
  EXPECT_EQ(block(1), "one\n\ntwo\n");
  EXPECT_EQ(block(2), "\n");        // an empty line between comments is a block
  EXPECT_EQ(label(4), " ");         // ... and a label line: empty, then the blank
  EXPECT_EQ(block(3), " #text\n");  // only the very first character makes a comment
  EXPECT_EQ(block(4), "last");      // "$" before the newline swallows it
  EXPECT_EQ(block(5), "end");
}

TEST_F(Catalogue, LongLineIsReadInPiecesOf255) {
  std::string line(255, 'x');
  line += ";" + std::string(44, 'y') + "\n";  // piece 2 begins with ";": a comment
  open_messages(line + "after\n");
  EXPECT_EQ(block(1), std::string(255, 'x'));
  EXPECT_EQ(block(2), "after\n");
  EXPECT_EQ(label(2), "after ");
}

// A run reads the message file once, at its first request; the next run (the file
// opened again) reads it afresh, edits included.
TEST_F(Catalogue, AFileOpenedAgainIsReadAfresh) {
  open_messages("one\n;\ntwo\n");
  EXPECT_EQ(block(2), "two\n");
  EXPECT_EQ(label(1), "one ");
  open_messages("ONE\n;\nTWO\nmore\n;\nthree\n");
  EXPECT_EQ(block(2), "TWO\nmore\n");
  EXPECT_EQ(block(3), "three\n");
  EXPECT_EQ(label(1), "ONE ");
}

TEST_F(Catalogue, Placeholders) {
  server::ServerConfig& config = server::server_config();
  std::strcpy(config.user_text_U, "N0CALL");
  std::strcpy(config.user_text_I, "Pat");
  std::strcpy(config.bbs_text_c, "Testville");
  std::strcpy(config.bbs_text_V, "Jean");
  std::strcpy(config.bbs_text_O, "N0SYS");
  struct Row {
    const char* text;
    const char* expected;
  };
  const Row rows[] = {
      {"$U $I $c $V $O", "N0CALL Pat Testville Jean N0SYS"},
      {"a$Wb", "a\nb"},
      {"Price in $$", "Price in $"},
      {"$x$1$ $u.", "."},
      {"end$", "end"},
      {"$", ""},
      {"caf\xe9 $\xe9!", "caf\xe9 !"},
  };
  for (const Row& row : rows) {
    platform::ConsoleCapture capture;
    server::expand_placeholders(row.text);
    EXPECT_EQ(capture.output(), row.expected) << row.text;
  }
}

TEST_F(Catalogue, LabelLineWithNewlinePlaceholderAndDollarBeforeCut) {
  open_messages("Zip$Winfo:\nCost$;x\n");
  EXPECT_EQ(label(1), "Zip\ninfo: ");
  EXPECT_EQ(label(2), "Cost ");
}

TEST_F(Catalogue, MessageFileChosenByLanguage) {
  // A tab makes a line significant even when only a remark follows it.
  use_config("L.CFG", "C:\\L.CFG", "a\nb\n;x\nc\n  # remark\n0\n  C:\\EN.TXT   ; English\n\t; tab line\nC:\\FR.TXT\n");
  struct Row {
    std::int8_t language;
    int own_line;
    const char* name;
  };
  const Row rows[] = {{0, 1, "C:\\EN.TXT   ; English\n"},
                      {1, 1, "\t; tab line\n"},
                      {2, 1, "C:\\FR.TXT\n"},
                      {3, 0, "C:\\EN.TXT   ; English\n"},
                      {-1, 0, "C:\\EN.TXT   ; English\n"}};
  for (const Row& row : rows) {
    server::server_config().language = row.language;
    char name[80];
    EXPECT_EQ(server::choose_message_file(name), row.own_line);
    EXPECT_STREQ(name, row.name);
  }
}

TEST_F(Catalogue, MessageFileThatCannotBeOpened) {
  use_config("M.CFG", "C:\\M.CFG", "a\nb\nc\n0\n  C:\\NONE.TXT  ; remark\n");
  platform::ConsoleCapture capture;
  try {
    server::open_message_file();
    FAIL() << "the run went on";
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.exit_code, 0);
  }
  EXPECT_EQ(capture.output(), "Cannot open C:\\NONE.TXT");
}

TEST_F(Catalogue, ConfigValueLines) {
  scratch.write("BBS/BREVIX.CFG",
                "; remark\n"
                "   # remark after blanks\n"
                "\t\tC:\\BBS\\INIT.SYS     ; the init file\n"
                "  C:\\STATE\\\n"
                "\n"
                "C:\\SAM\n"
                "70000 stations\n");
  server::load_program_config("C:\\BBS\\BREVIX.EXE");
  const server::ServerConfig& config = server::server_config();
  EXPECT_STREQ(config.config_file_name, "C:\\BBS\\BREVIX.CFG");
  EXPECT_STREQ(config.bbs_init_path, "C:\\BBS\\INIT.SYS");
  EXPECT_STREQ(config.state_path_prefix, "  C:\\STATE\\");
  EXPECT_STREQ(config.sam_directory, "C:\\SAM");
  EXPECT_EQ(config.zip_page_size, static_cast<std::int16_t>(70000 & 0xffff));
}

TEST_F(Catalogue, ConfigOfADottedDirectoryIsSearchedByItsBareName) {
  // C:\BBS.V2\BREVIX.EXE tries C:\BBS.CFG first, then searches BBS.CFG.
  scratch.write("BBS.V2/BREVIX.CFG", "wrong\n");
  scratch.write("path2/BBS.CFG", "init\nstate\nsam\nabc\n");
  const char* old_path = getenv("PATH");
  std::string saved = old_path != nullptr ? old_path : "";
  setenv("PATH", (scratch.at("path1") + ":" + scratch.at("path2")).c_str(), 1);
  server::load_program_config("C:\\BBS.V2\\BREVIX.EXE");
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(std::string(server::server_config().config_file_name), scratch.at("path2/BBS.CFG"));
  EXPECT_STREQ(server::server_config().bbs_init_path, "init");
  EXPECT_EQ(server::server_config().zip_page_size, 0);
}

TEST_F(Catalogue, ConfigValueFillingAWholePieceIsRefused) {
  scratch.write("BBS/BREVIX.CFG", std::string(85, 'p') + "\n");
  platform::ConsoleCapture capture;
  EXPECT_THROW(server::load_program_config("C:\\BBS\\BREVIX.EXE"), RunEnded);
  EXPECT_EQ(capture.output(), "C:\\BBS\\BREVIX.CFG Cannot be opened.\n\n");
}

TEST_F(Catalogue, InitFileCountsNoHashLines) {
  scratch.write("INIT.SRV", "1\n#comment\n2\n3\nQTH ; remark\n C:\\SYS\\ \n6\n7\n8\n9\n10\nJean#x\nN0SYS\n13\n");
  server::BbsInitLines lines;
  ASSERT_EQ(server::scan_bbs_init_file("C:\\INIT.SRV", lines), 1);
  EXPECT_EQ(lines.text_c, "QTH ");
  EXPECT_EQ(lines.system_directory, " C:\\SYS\\ ");
  EXPECT_EQ(lines.text_V, "Jean");
  EXPECT_EQ(lines.text_O, "N0SYS");
  EXPECT_EQ(server::scan_bbs_init_file("C:\\NONE.SRV", lines), 0);
}

}  // namespace
