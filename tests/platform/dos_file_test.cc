// Tests of files opened through the DOS file layer: text and binary reading, files
// created beside entries of other case, seeking, closing and atomic replacement.
#include "platform/dos_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "tests/platform/platform_test_support.h"
#include "tests/support/scratch_dir.h"

namespace {

using platform::DosFile;
using platform::FileMode;
using platform_test::ScopedEnvironment;

namespace fs = std::filesystem;

std::vector<std::string> entries_of(const std::string& directory) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> lines_of(DosFile& file, std::size_t buffer_size) {
  std::vector<std::string> lines;
  std::vector<char> buffer(buffer_size);
  while (file.read_line(buffer.data(), buffer.size())) lines.emplace_back(buffer.data());
  return lines;
}

// --- Text and binary reading ---------------------------------------------------------

struct TextCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> text_lines;    // read_line in text mode
  std::vector<std::string> binary_lines;  // read_line in binary mode
};

class ReadLines : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReadLines, TextAndBinaryMode) {
  test_support::ScratchDir scratch;
  const TextCase& c = GetParam();
  scratch.write("FILE.TXT", c.bytes);
  auto text = DosFile::open(scratch.at("FILE.TXT"), FileMode::read_text);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(lines_of(*text, 256), c.text_lines) << c.name;
  auto binary = DosFile::open(scratch.at("FILE.TXT"), FileMode::read_binary);
  ASSERT_NE(binary, nullptr);
  EXPECT_EQ(lines_of(*binary, 256), c.binary_lines) << c.name;
  // The whole-file read gives what the line reads gave, in either mode.
  const auto joined = [](const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line;
    return all;
  };
  text->rewind();
  EXPECT_EQ(text->read_rest(), joined(c.text_lines)) << c.name;
  binary->rewind();
  EXPECT_EQ(binary->read_rest(), joined(c.binary_lines)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLines,
    ::testing::Values(TextCase{"crlf", "one\r\ntwo\r\n", {"one\n", "two\n"}, {"one\r\n", "two\r\n"}},
                      TextCase{"lf", "one\ntwo", {"one\n", "two"}, {"one\n", "two"}},
                      TextCase{"ctrl_z_ends",
                               std::string("one\r\ntwo\x1A"
                                           "after\r\n"),
                               {"one\n", "two"},
                               {"one\r\n",
                                "two\x1A"
                                "after\r\n"}},
                      TextCase{"ctrl_z_first",
                               std::string("\x1A"
                                           "hidden\n"),
                               {},
                               {"\x1A"
                                "hidden\n"}},
                      TextCase{"lone_cr_stays", "a\rb\r\n\r", {"a\rb\n", "\r"}, {"a\rb\r\n", "\r"}},
                      TextCase{"cr_cr_lf", "a\r\r\nb", {"a\r\n", "b"}, {"a\r\r\n", "b"}},
                      TextCase{"cr_before_ctrl_z",
                               std::string("a\r\x1A"
                                           "b"),
                               {"a\r"},
                               {std::string("a\r\x1A"
                                            "b")}},
                      TextCase{"empty_lines", "\r\n\r\n", {"\n", "\n"}, {"\r\n", "\r\n"}},
                      TextCase{"empty_file", "", {}, {}}),
    [](const ::testing::TestParamInfo<TextCase>& param_info) { return std::string(param_info.param.name); });

TEST(DosFile, ReadRestJoinsACrLfAcrossItsReadsAndEndsAtCtrlZ) {
  test_support::ScratchDir scratch;
  const std::string before(8191, 'x');
  scratch.write("BIG.TXT", before + "\r\ny\x1A" + "z");
  auto file = DosFile::open(scratch.at("BIG.TXT"), FileMode::read_text);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->read_rest(), before + "\ny");
  EXPECT_EQ(file->read_rest(), "");
  char buffer[4];
  EXPECT_EQ(file->read(buffer, sizeof buffer), 0u);
}

TEST(DosFile, ReadLineGivesALongLineInPieces) {
  test_support::ScratchDir scratch;
  scratch.write("LONG.TXT", "abcdefghij\r\nk\r\n");
  auto file = DosFile::open(scratch.at("LONG.TXT"), FileMode::read_text);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(lines_of(*file, 4), (std::vector<std::string>{"abc", "def", "ghi", "j\n", "k\n"}));
  file->rewind();
  EXPECT_EQ(lines_of(*file, 2),
            (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "\n", "k", "\n"}));
}

TEST(DosFile, ReadLineLeavesTheBufferAtTheEnd) {
  test_support::ScratchDir scratch;
  scratch.write("ONE.TXT", "x\n");
  auto file = DosFile::open(scratch.at("ONE.TXT"), FileMode::read_text);
  ASSERT_NE(file, nullptr);
  char buffer[8];
  ASSERT_TRUE(file->read_line(buffer, sizeof buffer));
  std::memcpy(buffer, "KEEP", 5);
  EXPECT_FALSE(file->read_line(buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "KEEP");
}

TEST(DosFile, TextReadTranslatesAndStopsAtCtrlZ) {
  test_support::ScratchDir scratch;
  scratch.write("T.TXT", std::string("a\r\nb\rc\x1A"
                                     "d"));
  auto file = DosFile::open(scratch.at("T.TXT"), FileMode::read_text);
  ASSERT_NE(file, nullptr);
  char buffer[16];
  std::size_t count = file->read(buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, count), "a\nb\rc");
  EXPECT_EQ(file->read(buffer, sizeof buffer), 0u);
}

TEST(DosFile, BinaryReadPassesBytesUnchanged) {
  test_support::ScratchDir scratch;
  const std::string bytes("a\r\nb\x1A\0c\r", 8);
  scratch.write("B.BIN", bytes);
  auto file = DosFile::open(scratch.at("B.BIN"), FileMode::read_binary);
  ASSERT_NE(file, nullptr);
  char buffer[16];
  std::size_t count = file->read(buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, count), bytes);
  EXPECT_EQ(file->length(), 8);
}

TEST(DosFile, RewindAndSeekResetTheCtrlZ) {
  test_support::ScratchDir scratch;
  scratch.write("Z.TXT", std::string("first\r\n\x1A"
                                     "rest\r\n"));
  auto file = DosFile::open(scratch.at("Z.TXT"), FileMode::read_text);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(lines_of(*file, 64), (std::vector<std::string>{"first\n"}));
  file->rewind();
  EXPECT_EQ(lines_of(*file, 64), (std::vector<std::string>{"first\n"}));
  ASSERT_TRUE(file->seek(8));  // just after the Ctrl-Z
  EXPECT_EQ(lines_of(*file, 64), (std::vector<std::string>{"rest\n"}));
}

TEST(DosFile, SeekPastTheEndSucceedsAndTheReadFails) {
  test_support::ScratchDir scratch;
  scratch.write("S.BIN", "abc");
  auto file = DosFile::open(scratch.at("S.BIN"), FileMode::read_binary);
  ASSERT_NE(file, nullptr);
  char buffer[8];
  EXPECT_TRUE(file->seek(100));
  EXPECT_EQ(file->read(buffer, sizeof buffer), 0u);
  EXPECT_FALSE(file->read_line(buffer, sizeof buffer));
  EXPECT_FALSE(file->seek(-1));
  EXPECT_TRUE(file->seek(1));
  EXPECT_EQ(file->read(buffer, sizeof buffer), 2u);
  EXPECT_EQ(std::string(buffer, 2), "bc");
  EXPECT_TRUE(file->seek_to_end());
  EXPECT_EQ(file->read(buffer, sizeof buffer), 0u);
  EXPECT_EQ(file->length(), 3);
}

// --- Opening and creating ------------------------------------------------------------

TEST(DosFile, OpensThroughADriveInAnyCase) {
  test_support::ScratchDir scratch;
  scratch.write("BBS/State/n0call.3", "state\r\n");
  ScopedEnvironment drive("DOS_DRIVE_C", scratch.path());
  auto file = DosFile::open("c:\\bbs\\STATE\\N0CALL.3", FileMode::read_text);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->host_path(), scratch.at("BBS/State/n0call.3"));
  EXPECT_EQ(lines_of(*file, 64), (std::vector<std::string>{"state\n"}));
}

// A read opens the path as written and resolves it only when that fails; an entry as
// written still shadows one of other case when it cannot be opened itself (a dangling
// link), exactly as when every path was resolved first.
TEST(DosFile, ReadsOpenAsWrittenThenIgnoringCase) {
  test_support::ScratchDir scratch;
  scratch.write("BBS/REC.DAT", "upper");
  scratch.write("BBS/Other.Dat", "other");
  scratch.write("BBS/real.dat", "real");
  scratch.make_dir("BBS/Folder.Dat");
  ASSERT_EQ(symlink("real.dat", scratch.at("BBS/Linked.Dat").c_str()), 0);
  ASSERT_EQ(symlink("gone.dat", scratch.at("BBS/REAL.DAT").c_str()), 0);
  ScopedEnvironment drive("DOS_DRIVE_C", scratch.path());
  ScopedEnvironment unmapped("DOS_DRIVE_Q", std::nullopt);
  struct Case {
    const char* path;
    platform::RegularFileRead outcome;
    const char* contents;  // of the regular file, and of the DosFile when it opens
    bool dos_file_opens;
  };
  using platform::RegularFileRead;
  for (const Case& c : {Case{"C:\\BBS\\REC.DAT", RegularFileRead::read, "upper", true},
                        Case{"c:\\bbs\\rec.dat", RegularFileRead::read, "upper", true},
                        Case{"C:\\BBS\\OTHER.DAT", RegularFileRead::read, "other", true},
                        Case{"C:\\BBS\\real.dat", RegularFileRead::read, "real", true},
                        Case{"C:\\BBS\\REAL.DAT", RegularFileRead::link, "", false},
                        Case{"C:\\BBS\\LINKED.DAT", RegularFileRead::link, "real", true},
                        Case{"C:\\BBS\\FOLDER.DAT", RegularFileRead::not_regular, "", false},
                        Case{"C:\\BBS\\MISSING.DAT", RegularFileRead::absent, "", false},
                        Case{"C:\\NOWHERE\\REC.DAT", RegularFileRead::absent, "", false},
                        Case{"Q:\\REC.DAT", RegularFileRead::failed, "", false}}) {
    std::string contents = "left over";
    EXPECT_EQ(platform::read_regular_file(c.path, contents), c.outcome) << c.path;
    EXPECT_EQ(contents, c.outcome == RegularFileRead::read ? c.contents : "") << c.path;
    char record[16] = {};
    const long expected_record = c.outcome == RegularFileRead::read ? static_cast<long>(std::strlen(c.contents)) : -1;
    EXPECT_EQ(platform::read_record_file(c.path, record, sizeof record), expected_record) << c.path;
    std::optional<std::string> whole = platform::read_whole_file(c.path, FileMode::read_binary);
    EXPECT_EQ(whole.has_value(), c.dos_file_opens) << c.path;
    EXPECT_EQ(whole.value_or(""), c.dos_file_opens ? c.contents : "") << c.path;
  }
}

TEST(DosFile, UnmappedDriveCannotBeOpened) {
  ScopedEnvironment unmapped("DOS_DRIVE_Q", std::nullopt);
  EXPECT_EQ(DosFile::open("Q:\\INIT.SRV", FileMode::read_text), nullptr);
  EXPECT_EQ(DosFile::open("Q:\\NEW.DAT", FileMode::write_binary), nullptr);
  EXPECT_FALSE(platform::file_exists("Q:\\INIT.SRV"));
  EXPECT_FALSE(platform::write_file_atomically("Q:\\NEW.DAT", "x"));
  EXPECT_FALSE(platform::remove_file("Q:\\NEW.DAT"));
}

TEST(DosFile, MissingFileAndDirectoryCannotBeOpenedForReading) {
  test_support::ScratchDir scratch;
  scratch.make_dir("DIR");
  EXPECT_EQ(DosFile::open(scratch.at("MISSING.TXT"), FileMode::read_text), nullptr);
  EXPECT_EQ(DosFile::open(scratch.at("dir"), FileMode::read_binary), nullptr);
  EXPECT_EQ(DosFile::open(scratch.at("NOWHERE/NEW.TXT"), FileMode::write_text), nullptr);
}

TEST(DosFile, WritingReusesAnEntryOfOtherCase) {
  test_support::ScratchDir scratch;
  scratch.write("state/n0call.3", "old contents");
  ScopedEnvironment drive("DOS_DRIVE_C", scratch.path());
  auto file = DosFile::open("C:\\STATE\\N0CALL.3", FileMode::write_binary);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->write_text("new"));
  EXPECT_TRUE(file->close());
  EXPECT_EQ(entries_of(scratch.path()), (std::vector<std::string>{"state"}));
  EXPECT_EQ(entries_of(scratch.at("state")), (std::vector<std::string>{"n0call.3"}));
  EXPECT_EQ(scratch.read("state/n0call.3"), "new");
}

TEST(DosFile, ANewFileGetsTheNameAsWritten) {
  test_support::ScratchDir scratch;
  scratch.make_dir("state");
  ScopedEnvironment drive("DOS_DRIVE_C", scratch.path());
  auto file = DosFile::open("C:\\STATE\\NewFile.Dat", FileMode::write_text);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->write_text("line\n"));
  EXPECT_TRUE(file->close());
  EXPECT_EQ(entries_of(scratch.at("state")), (std::vector<std::string>{"NewFile.Dat"}));
  // Text mode writes bytes unchanged: the suite's files are read back on Linux.
  EXPECT_EQ(scratch.read("state/NewFile.Dat"), "line\n");
}

TEST(DosFile, AppendReusesAnEntryOfOtherCase) {
  test_support::ScratchDir scratch;
  scratch.write("Log.Txt", "ab");
  auto file = DosFile::open(scratch.at("LOG.TXT"), FileMode::append_binary);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->write_text("cd"));
  EXPECT_EQ(file->length(), 4);
  EXPECT_TRUE(file->close());
  EXPECT_EQ(entries_of(scratch.path()), (std::vector<std::string>{"Log.Txt"}));
  EXPECT_EQ(scratch.read("Log.Txt"), "abcd");
}

TEST(DosFile, LengthCountsBytesNotYetFlushed) {
  test_support::ScratchDir scratch;
  auto file = DosFile::open(scratch.at("W.BIN"), FileMode::write_binary);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->length(), 0);
  EXPECT_TRUE(file->write("xyz", 3));
  EXPECT_EQ(file->length(), 3);
}

TEST(DosFile, CloseReportsAFailedWrite) {
  // /dev/full takes the open and refuses every write with "no space left".
  auto file = DosFile::open("/dev/full", FileMode::write_binary);
  ASSERT_NE(file, nullptr);
  file->write_text("these bytes stay in the stream buffer until the flush");
  EXPECT_FALSE(file->close());
}

TEST(DosFile, DestructorClosesAndKeepsTheWrites) {
  test_support::ScratchDir scratch;
  {
    auto file = DosFile::open(scratch.at("D.TXT"), FileMode::write_text);
    ASSERT_NE(file, nullptr);
    file->write_text("kept");
  }
  EXPECT_EQ(scratch.read("D.TXT"), "kept");
}

// --- Operations on paths -------------------------------------------------------------

TEST(FileOperations, ExistsRemoveAndRenameIgnoreCase) {
  test_support::ScratchDir scratch;
  scratch.write("Dir/Old.Dat", "data");
  ScopedEnvironment drive("DOS_DRIVE_C", scratch.path());
  EXPECT_TRUE(platform::file_exists("C:\\DIR\\OLD.DAT"));
  EXPECT_FALSE(platform::file_exists("C:\\DIR"));  // a directory is no file
  EXPECT_FALSE(platform::file_exists("C:\\DIR\\MISSING.DAT"));

  EXPECT_TRUE(platform::rename_file("C:\\dir\\old.dat", "C:\\DIR\\NEW.DAT"));
  EXPECT_EQ(entries_of(scratch.at("Dir")), (std::vector<std::string>{"NEW.DAT"}));
  EXPECT_FALSE(platform::rename_file("C:\\dir\\old.dat", "C:\\DIR\\OTHER.DAT"));

  EXPECT_TRUE(platform::remove_file("c:\\dir\\new.dat"));
  EXPECT_TRUE(entries_of(scratch.at("Dir")).empty());
  EXPECT_FALSE(platform::remove_file("c:\\dir\\new.dat"));
}

TEST(FileOperations, RenameReplacesAnEntryOfOtherCase) {
  test_support::ScratchDir scratch;
  scratch.write("a.tmp", "new");
  scratch.write("target.dat", "old");
  EXPECT_TRUE(platform::rename_file(scratch.at("A.TMP"), scratch.at("TARGET.DAT")));
  EXPECT_EQ(entries_of(scratch.path()), (std::vector<std::string>{"target.dat"}));
  EXPECT_EQ(scratch.read("target.dat"), "new");
}

// --- Atomic replacement --------------------------------------------------------------

TEST(WriteFileAtomically, ReplacesTheFileOfOtherCaseAndKeepsItsPermissions) {
  test_support::ScratchDir scratch;
  scratch.write("data/troq_wp.dat", "old");
  chmod(scratch.at("data/troq_wp.dat").c_str(), 0640);
  ScopedEnvironment drive("DOS_DRIVE_C", scratch.path());
  EXPECT_TRUE(platform::write_file_atomically("C:\\DATA\\TROQ_WP.DAT", "new contents"));
  EXPECT_EQ(entries_of(scratch.at("data")), (std::vector<std::string>{"troq_wp.dat"}));
  EXPECT_EQ(scratch.read("data/troq_wp.dat"), "new contents");
  struct stat status;
  ASSERT_EQ(stat(scratch.at("data/troq_wp.dat").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(WriteFileAtomically, CreatesANewFile) {
  test_support::ScratchDir scratch;
  EXPECT_TRUE(platform::write_file_atomically(scratch.at("Fresh.Dat"), std::string("a\0b", 3)));
  EXPECT_EQ(entries_of(scratch.path()), (std::vector<std::string>{"Fresh.Dat"}));
  EXPECT_EQ(scratch.read("Fresh.Dat"), std::string("a\0b", 3));
  EXPECT_TRUE(platform::write_file_atomically(scratch.at("EMPTY"), ""));
  EXPECT_TRUE(scratch.exists("EMPTY"));
}

TEST(WriteFileAtomically, MissingDirectoryFails) {
  test_support::ScratchDir scratch;
  scratch.write("old.dat", "old");
  EXPECT_FALSE(platform::write_file_atomically(scratch.at("missing/old.dat"), "new"));
  EXPECT_EQ(entries_of(scratch.path()), (std::vector<std::string>{"old.dat"}));
  EXPECT_EQ(scratch.read("old.dat"), "old");
}

TEST(WriteFileAtomically, DirectoryThatIsAFileFails) {
  test_support::ScratchDir scratch;
  scratch.write("plain", "old");
  EXPECT_FALSE(platform::write_file_atomically(scratch.at("plain/x.dat"), "new"));
  EXPECT_EQ(scratch.read("plain"), "old");
}

TEST(WriteFileAtomically, FailedRenameLeavesTheOldEntryAndNoTemporaryFile) {
  test_support::ScratchDir scratch;
  scratch.write("target/inside.dat", "old");  // a directory where the file would go
  EXPECT_FALSE(platform::write_file_atomically(scratch.at("TARGET"), "new"));
  EXPECT_EQ(entries_of(scratch.path()), (std::vector<std::string>{"target"}));
  EXPECT_EQ(scratch.read("target/inside.dat"), "old");
}

TEST(WriteFileAtomically, UnwritableDirectoryLeavesTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any directory";
  test_support::ScratchDir scratch;
  scratch.write("ro/file.dat", "old");
  chmod(scratch.at("ro").c_str(), 0555);
  EXPECT_FALSE(platform::write_file_atomically(scratch.at("ro/FILE.DAT"), "new"));
  chmod(scratch.at("ro").c_str(), 0755);
  EXPECT_EQ(entries_of(scratch.at("ro")), (std::vector<std::string>{"file.dat"}));
  EXPECT_EQ(scratch.read("ro/file.dat"), "old");
}

}  // namespace
