// The SAM date files and samdb1.dat as the writer lays them out, read back the way the
// lookup server reads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/le_bytes.h"
#include "samapi/engine/date_files.h"
#include "tests/samapi/station_fixtures.h"
#include "tests/support/fixture_callbook.h"

namespace {

const std::uint8_t* bytes_of(const std::string& file) { return reinterpret_cast<const std::uint8_t*>(file.data()); }

// A whole date file of the given values, taken from the encoder in small pieces as the
// callbook writer takes them.
std::vector<std::uint8_t> encode(samapi::DateFileEncoder::Kind kind, std::string_view stamp_line,
                                 const std::vector<std::uint16_t>& values) {
  samapi::DateFileEncoder encoder(kind, stamp_line);
  std::vector<std::uint8_t> file;
  auto take = [&] {
    file.insert(file.end(), encoder.output().begin(), encoder.output().end());
    encoder.output().clear();
  };
  for (std::uint16_t value : values) {
    encoder.add(value);
    take();
  }
  encoder.finish();
  take();
  return file;
}

// The lookup server's reading of samdbb.dat: the 16-bit word at byte k of the group,
// shifted right by k and masked to nine bits.
unsigned birth_day_of(const std::string& file, int n) {
  const std::size_t group = 144 + 9 * static_cast<std::size_t>(n / 8);
  return (common::load_u16(bytes_of(file) + group + n % 8) >> (n % 8)) & 0x1FF;
}

TEST(DateFiles, BirthDaysFillNineBitSlotsOfNineByteGroups) {
  std::vector<std::uint16_t> days;
  for (int n = 0; n < 17; ++n) days.push_back(static_cast<std::uint16_t>(n == 9 ? 0x1FF : 300 + n));
  const std::vector<std::uint8_t> file = encode(samapi::DateFileEncoder::Kind::birth_days, "S\r\n", days);
  ASSERT_EQ(file.size(), 144u + 9 * 3);
  const std::string text(file.begin(), file.end());
  for (int n = 0; n < 17; ++n) EXPECT_EQ(birth_day_of(text, n), days[n]) << n;
  // Record 9 is slot 1 of the group at 153: bits 9 to 17, so bit 1 of byte 154 upward.
  EXPECT_EQ(file[154] & 0xFE, 0xFE);
  EXPECT_EQ(file[155] & 0x03, 0x03);
}

TEST(DateFiles, HeaderIsTheStampLineAsALineBufferReadsIt) {
  const std::vector<std::uint8_t> file =
      encode(samapi::DateFileEncoder::Kind::packed_dates, "ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n", {0x1234});
  ASSERT_EQ(file.size(), 146u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 20), std::string("ABCDEFGHIJKLMNOPQRS") + '\0');
  for (std::size_t i = 19; i < 144; ++i) EXPECT_EQ(file[i], 0) << i;
  EXPECT_EQ(file[144], 0x34);
  EXPECT_EQ(file[145], 0x12);
}

TEST(DateFiles, WriterFillsEachFileByRecordNumber) {
  unsetenv("SAMAPI");
  std::vector<samapi::StationEntry> stations;
  for (int n = 0; n < 10; ++n) {
    samapi::StationEntry entry =
        samapi_tests::station(("K1A" + std::string(1, char('A' + n))).c_str(), "DOE", "JO", "", "02134");
    entry.grant = {1981, 2, 27};        // day 58 of 81
    entry.expiry = {2031, 12, 31 - n};  // day 365 - n of 31
    entry.birth = {1960, 1, 1 + n};     // day 1 + n
    stations.push_back(entry);
  }
  stations[3].birth = {};
  stations[5].licence_class = "C";
  test_support::ScratchDir scratch;
  test_support::make_fixture_callbook(scratch, "sam", stations);

  const std::string stamp = "TEST 2026-12-20\r\n";
  const std::string samdb1 = scratch.read("sam/samdb1.dat");
  EXPECT_EQ(samdb1, stamp + "10\r\n");
  for (const char* name : {"sam/samdbx.dat", "sam/samdbi.dat", "sam/samdbb.dat"}) {
    const std::string file = scratch.read(name);
    ASSERT_GE(file.size(), 144u) << name;
    EXPECT_EQ(file.substr(0, stamp.size()), stamp) << name;
    EXPECT_EQ(file.substr(stamp.size(), 144 - stamp.size()), std::string(144 - stamp.size(), '\0')) << name;
  }
  const std::string expiry = scratch.read("sam/samdbx.dat");
  const std::string grant = scratch.read("sam/samdbi.dat");
  const std::string birth = scratch.read("sam/samdbb.dat");
  ASSERT_EQ(expiry.size(), 144u + 20);
  ASSERT_EQ(birth.size(), 144u + 18);
  for (int n = 0; n < 10; ++n) {
    EXPECT_EQ(common::load_u16(bytes_of(expiry) + 144 + 2 * n), (365 - n) | (31 << 9)) << n;
    EXPECT_EQ(common::load_u16(bytes_of(grant) + 144 + 2 * n), 58 | (81 << 9)) << n;
    EXPECT_EQ(birth_day_of(birth, n), n == 3 ? 0u : 1u + n) << n;
  }
  EXPECT_TRUE(scratch.read("sam/manifest.txt").find("records = 10\n") != std::string::npos);
}

TEST(DateFiles, WriterRefusesAStampThatIsNotOneShortLine) {
  test_support::ScratchDir scratch;
  for (const char* stamp : {"", "\r\n", "EIGHTEEN CHARS 123\r\n", "TWO\r\nLINES\r\n"}) {
    scratch.make_dir("out");
    std::unique_ptr<samapi::CallbookWriter> writer = samapi::CallbookWriter::create(scratch.at("out"));
    std::string error;
    samapi::ReleaseInfo release;
    release.version_stamp = stamp;
    EXPECT_FALSE(writer->finish(release, error)) << stamp;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
