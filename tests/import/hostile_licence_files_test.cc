// Licence files built to exhaust the import: a record broken across hundreds of
// thousands of lines, lines of tens of megabytes with and without stray bars, an
// archive entry that unpacks a thousandfold. Each run ends well inside a bound against a
// hang, within a 1 GiB address space, with the row rejected and counted or the archive
// refused by name; a refused archive leaves the live release as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/import/licence_file_fixture.h"

namespace import_test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
#define HOSTILE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOSTILE_UNDER_ASAN 1
#endif
#endif
#if defined(HOSTILE_UNDER_ASAN)
// AddressSanitizer reserves more address space than the limit allows, and is slower.
constexpr long ADDRESS_LIMIT_KIB = 0;  // none
constexpr int RUN_BOUND_SECONDS = 30;
#else
constexpr long ADDRESS_LIMIT_KIB = 1048576;
constexpr int RUN_BOUND_SECONDS = 5;
#endif

// Under qemu-user the limit counts the emulator's own translation buffer and a 32-bit
// guest's whole reserved address space, so that samapi could not start under it; the run
// is then bounded in time only.
std::string address_limit() {
  static const bool limit_fits =
      ADDRESS_LIMIT_KIB != 0 &&
      test_support::starts_under_address_limit(test_support::built_program("samapi"), ADDRESS_LIMIT_KIB);
  return limit_fits ? std::to_string(ADDRESS_LIMIT_KIB) : "unlimited";
}

std::string repeated(const std::string& piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// An EN row whose entity name holds `bars` stray "|" spread over `length` bytes.
std::string long_row_with_bars(std::size_t length, std::size_t bars) {
  const std::string head = "EN|999999|||K0BAD|L||";
  const std::string tail = "|JOHN|Q|SMITH||||||1 MAIN ST|SPRINGFIELD|MA|01101|||000|000|I|||||";
  std::string text(length - head.size() - tail.size(), 'A');
  for (std::size_t b = 0; b < bars; ++b) text[(b + 1) * (text.size() / (bars + 1))] = '|';
  return head + text + tail + "\r\n";
}

struct HostileCase {
  const char* name;
  std::string (*en_tail)();  // bytes after the sound rows of EN.dat
  bool zipped;
  int exit_code;
  const char* message;
};

class HostileLicenceFiles : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileLicenceFiles, EndsBoundedWithAClearMessage) {
  const HostileCase& c = GetParam();
  test_support::ScratchDir scratch;
  const std::vector<UlsLicenceRows> licences = {rows("1001", "W1AW"), rows("1002", "K6TEN")};
  std::map<std::string, std::string> files = uls_files(licences);
  write_files(scratch, "live", files);
  ASSERT_EQ(run_samapi({"import", "--uls", "live", "--release", "REL L 2026-02-01", "OUT"}, scratch.path()).exit_code,
            0);
  const std::string live_samdb1 = scratch.read("OUT/samdb1.dat");
  const std::string live_callbook = scratch.read("OUT/callbook.sqlite");

  files["EN.dat"] += c.en_tail();
  if (c.zipped) {
    write_zip(scratch.at("hostile.zip"), files);
  } else {
    write_files(scratch, "hostile", files);
  }
  files.clear();

  test_support::ProgramRun run;
  run.argv = {"/bin/sh",
              "-c",
              std::string("ulimit -v ") + address_limit() + " && exec \"$@\"",
              "sh",
              test_support::built_program("samapi"),
              "import",
              "--uls",
              c.zipped ? "hostile.zip" : "hostile",
              "--release",
              "REL H 2026-02-08",
              "OUT"};
  run.working_directory = scratch.path();
  run.timeout_seconds = RUN_BOUND_SECONDS;
  test_support::ProgramResult result = test_support::run_program(run);
  EXPECT_EQ(result.exit_code, c.exit_code) << result.output << result.errors;
  EXPECT_NE((result.output + result.errors).find(c.message), std::string::npos) << result.output << result.errors;
  if (c.exit_code != 0) {
    EXPECT_EQ(scratch.read("OUT/samdb1.dat"), live_samdb1);
    EXPECT_EQ(scratch.read("OUT/callbook.sqlite"), live_callbook);
  } else {
    EXPECT_NE(result.output.find("EN.dat: 3 rows read = 2 used + 1 rejected"), std::string::npos) << result.output;
    std::vector<common::CallbookRecord> records = release_records(scratch.at("OUT"));
    EXPECT_EQ(records.size(), 2u);
  }
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos) << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileLicenceFiles,
    ::testing::Values(HostileCase{"record_broken_across_400000_lines",
                                  [] { return "EN|999999|||K0BAD|L|" + repeated("\r\nx", 400000) + "\r\n"; }, false, 0,
                                  "EN.dat rejected: row longer than 65536 bytes: 1 row, line 3"},
                      HostileCase{"line_of_40_MB_with_200_bars", [] { return long_row_with_bars(40 << 20, 200); },
                                  false, 0, "row longer than 65536 bytes"},
                      HostileCase{"line_of_10_MB_of_bars", [] { return std::string(10 << 20, '|') + "\r\n"; }, false, 0,
                                  "row longer than 65536 bytes"},
                      HostileCase{"row_of_60_KB_with_5000_bars", [] { return long_row_with_bars(60 << 10, 5000); },
                                  false, 0, "more fields than the layout, none can be rejoined"},
                      HostileCase{"archive_entry_unpacking_a_thousandfold", [] { return std::string(64 << 20, '\0'); },
                                  true, 1, "EN.dat: refused: "}),
    [](const ::testing::TestParamInfo<HostileCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace import_test
