// Tests of DOS path resolution: drive mapping, both separators, names matched without
// regard to case, PATH splitting and the program path.
#include "platform/dos_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/platform/platform_test_support.h"
#include "tests/support/scratch_dir.h"

namespace {

using platform::resolve_dos_path;
using platform_test::ScopedDirectory;
using platform_test::ScopedEnvironment;

// A small BBS tree whose names are in mixed case.
void make_tree(const test_support::ScratchDir& scratch) {
  scratch.write("BBS/INIT.SRV", "init");
  scratch.write("BBS/State/n0call.3", "state");
  scratch.write("wp/TROQ_WP.NDX", "index");
  scratch.write("Mixed/ReadMe.Txt", "readme");
  scratch.write("node.d/Brevix.Cfg", "config");
}

struct ResolveCase {
  const char* dos_path;
  const char* expected;  // relative to the scratch directory; "" is the directory itself
};

class ResolveOnDriveC : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveOnDriveC, GivesTheHostPath) {
  test_support::ScratchDir scratch;
  make_tree(scratch);
  ScopedEnvironment drive("DOS_DRIVE_C", scratch.path());
  const ResolveCase& c = GetParam();
  std::string expected = *c.expected ? scratch.at(c.expected) : scratch.path();
  EXPECT_EQ(resolve_dos_path(c.dos_path), expected) << c.dos_path;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveOnDriveC,
    ::testing::Values(ResolveCase{"C:\\BBS\\INIT.SRV", "BBS/INIT.SRV"},      // as written
                      ResolveCase{"c:\\bbs\\init.srv", "BBS/INIT.SRV"},      // lower-case drive and names
                      ResolveCase{"C:/Bbs/Init.Srv", "BBS/INIT.SRV"},        // Linux separators
                      ResolveCase{"C:\\BBS/INIT.SRV", "BBS/INIT.SRV"},       // mixed separators
                      ResolveCase{"C:\\\\BBS\\\\INIT.SRV", "BBS/INIT.SRV"},  // doubled separators
                      ResolveCase{"C:BBS\\INIT.SRV", "BBS/INIT.SRV"},        // no separator after the drive
                      ResolveCase{"C:\\BBS\\STATE\\N0CALL.3",
                                  "BBS/State/n0call.3"},                            // through a directory of other case
                      ResolveCase{"C:\\BBS\\STATE\\NEW.FIL", "BBS/State/NEW.FIL"},  // new file: name as written
                      ResolveCase{"C:\\NOWHERE\\Sub\\X.DAT", "NOWHERE/Sub/X.DAT"},  // missing directory: as written
                      ResolveCase{"C:\\mixed\\README.TXT", "Mixed/ReadMe.Txt"},
                      // Matching a name ignoring case lists the directory: on armhf under
                      // qemu that needs 64-bit directory offsets.
                      ResolveCase{"C:\\NODE.D\\BREVIX.CFG", "node.d/Brevix.Cfg"},
                      ResolveCase{"C:\\BBS\\..\\WP\\troq_wp.ndx", "BBS/../wp/TROQ_WP.NDX"},  // ".." taken literally
                      ResolveCase{"C:\\.\\BBS\\INIT.SRV", "./BBS/INIT.SRV"}, ResolveCase{"C:\\BBS\\", "BBS"},
                      ResolveCase{"C:\\", ""}, ResolveCase{"C:", ""}));

TEST(ResolveDosPath, DriveWithoutMappingCannotBeResolved) {
  ScopedEnvironment unmapped("DOS_DRIVE_Q", std::nullopt);
  EXPECT_EQ(resolve_dos_path("Q:\\BBS\\INIT.SRV"), std::nullopt);
  EXPECT_EQ(resolve_dos_path("q:\\BBS\\INIT.SRV"), std::nullopt);
  EXPECT_EQ(resolve_dos_path("Q:"), std::nullopt);
}

TEST(ResolveDosPath, DriveWithEmptyMappingCannotBeResolved) {
  ScopedEnvironment empty("DOS_DRIVE_Q", "");
  EXPECT_EQ(resolve_dos_path("Q:\\INIT.SRV"), std::nullopt);
}

TEST(ResolveDosPath, LowerCaseDriveReadsTheUpperCaseVariable) {
  test_support::ScratchDir scratch;
  make_tree(scratch);
  ScopedEnvironment upper("DOS_DRIVE_E", scratch.path());
  ScopedEnvironment lower("DOS_DRIVE_e", std::nullopt);
  EXPECT_EQ(resolve_dos_path("e:\\bbs\\init.srv"), scratch.at("BBS/INIT.SRV"));
}

TEST(ResolveDosPath, MappingWithTrailingSlash) {
  test_support::ScratchDir scratch;
  make_tree(scratch);
  ScopedEnvironment drive("DOS_DRIVE_D", scratch.path() + "/");
  EXPECT_EQ(resolve_dos_path("D:\\BBS\\INIT.SRV"), scratch.at("BBS/INIT.SRV"));
}

TEST(ResolveDosPath, AbsoluteLinuxPathMatchesCase) {
  test_support::ScratchDir scratch;
  make_tree(scratch);
  EXPECT_EQ(resolve_dos_path(scratch.path() + "/bbs/state/N0CALL.3"), scratch.at("BBS/State/n0call.3"));
  EXPECT_EQ(resolve_dos_path(scratch.path() + "/BBS/INIT.SRV"), scratch.at("BBS/INIT.SRV"));
}

TEST(ResolveDosPath, RelativePathsAreRelativeToTheCurrentDirectory) {
  test_support::ScratchDir scratch;
  make_tree(scratch);
  ScopedDirectory in_scratch(scratch.path());
  EXPECT_EQ(resolve_dos_path("wp\\troq_wp.ndx"), "wp/TROQ_WP.NDX");
  EXPECT_EQ(resolve_dos_path("BBS\\State\\N0CALL.3"), "BBS/State/n0call.3");
  EXPECT_EQ(resolve_dos_path("mixed/new.txt"), "Mixed/new.txt");
  EXPECT_EQ(resolve_dos_path("NEW.TXT"), "NEW.TXT");
  EXPECT_EQ(resolve_dos_path(".\\WP\\TROQ_WP.NDX"), "./wp/TROQ_WP.NDX");
  EXPECT_EQ(resolve_dos_path("BBS\\..\\wp"), "BBS/../wp");
}

TEST(ResolveDosPath, ExactNameWinsOverOtherCase) {
  test_support::ScratchDir scratch;
  scratch.write("dup/ABC", "upper");
  scratch.write("dup/abc", "lower");
  EXPECT_EQ(resolve_dos_path(scratch.at("dup/abc")), scratch.at("dup/abc"));
  EXPECT_EQ(resolve_dos_path(scratch.at("dup/ABC")), scratch.at("dup/ABC"));
  // Of several entries that match, the least in byte order: the choice is stable.
  EXPECT_EQ(resolve_dos_path(scratch.at("dup/Abc")), scratch.at("dup/ABC"));
  // With no entry in upper case, the least of the others.
  scratch.write("mix/aBc", "later");
  scratch.write("mix/Abc", "least");
  EXPECT_EQ(resolve_dos_path(scratch.at("mix/abc")), scratch.at("mix/Abc"));
  EXPECT_EQ(resolve_dos_path(scratch.at("mix/ABC")), scratch.at("mix/Abc"));
}

// Directories found are remembered for the rest of the run; a missing one is not, so a
// directory made during the run is found by the next lookup, in whatever case it has.
TEST(ResolveDosPath, SeesADirectoryMadeAfterAMissedLookup) {
  test_support::ScratchDir scratch;
  make_tree(scratch);
  ScopedEnvironment drive("DOS_DRIVE_C", scratch.path());
  EXPECT_EQ(resolve_dos_path("C:\\BBS\\LATER\\X.DAT"), scratch.at("BBS/LATER/X.DAT"));
  scratch.make_dir("BBS/later");
  EXPECT_EQ(resolve_dos_path("C:\\BBS\\LATER\\X.DAT"), scratch.at("BBS/later/X.DAT"));
  EXPECT_EQ(resolve_dos_path("C:\\bbs\\state\\N0CALL.3"), scratch.at("BBS/State/n0call.3"));
  scratch.write("BBS/State/NEW.FIL", "new");
  EXPECT_EQ(resolve_dos_path("C:\\bbs\\state\\new.fil"), scratch.at("BBS/State/NEW.FIL"));
  platform::forget_found_directories();
}

struct SplitCase {
  const char* value;
  std::vector<std::string> expected;
};

class SplitSearchPath : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitSearchPath, Splits) {
  EXPECT_EQ(platform::split_search_path(GetParam().value), GetParam().expected) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitSearchPath,
                         ::testing::Values(SplitCase{"C:\\BIN;C:\\BBS\\PG", {"C:\\BIN", "C:\\BBS\\PG"}},
                                           SplitCase{"C:\\BIN;", {"C:\\BIN"}}, SplitCase{";;A;;B;", {"A", "B"}},
                                           SplitCase{"/usr/bin:/bin", {"/usr/bin", "/bin"}},
                                           SplitCase{"::/bin:", {"/bin"}}, SplitCase{"/usr/bin", {"/usr/bin"}},
                                           SplitCase{"/a:b;c", {"/a:b", "c"}},  // a ";" makes it DOS style
                                           SplitCase{"", {}}));

TEST(CurrentDirectory, IsTheWorkingDirectory) {
  test_support::ScratchDir scratch;
  ScopedDirectory in_scratch(scratch.path());
  EXPECT_EQ(platform::current_directory(), std::filesystem::canonical(scratch.path()).string());
}

TEST(ProgramPathAsDos, MadeAbsoluteAgainstTheCurrentDirectory) {
  test_support::ScratchDir scratch;
  scratch.make_dir("pg/sub");
  ScopedDirectory in_pg(scratch.at("pg"));
  const std::string pg = platform::current_directory();
  EXPECT_EQ(platform::program_path_as_dos("./brevix"), pg + "/brevix");
  EXPECT_EQ(platform::program_path_as_dos("brevix"), pg + "/brevix");
  EXPECT_EQ(platform::program_path_as_dos("sub/./brevix"), pg + "/sub/brevix");
  EXPECT_EQ(platform::program_path_as_dos(".//brevix"), pg + "/brevix");
  EXPECT_EQ(platform::program_path_as_dos("../pg/brevix"), pg + "/brevix");
  EXPECT_EQ(platform::program_path_as_dos("/usr/local/bin/brevix"), "/usr/local/bin/brevix");
}

TEST(ProgramPathAsDos, KeepsSymbolicLinks) {
  test_support::ScratchDir scratch;
  scratch.make_dir("real");
  std::filesystem::create_directory_symlink(scratch.at("real"), scratch.at("link"));
  ScopedDirectory in_scratch(scratch.path());
  const std::string here = platform::current_directory();
  EXPECT_EQ(platform::program_path_as_dos("link/brevix"), here + "/link/brevix");
  // After a component that may be a link, ".." is not folded away.
  EXPECT_EQ(platform::program_path_as_dos("link/../brevix"), here + "/link/../brevix");
  EXPECT_EQ(platform::program_path_as_dos("./link/./brevix"), here + "/link/brevix");
}

}  // namespace
