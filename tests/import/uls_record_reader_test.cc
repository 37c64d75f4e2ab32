// The ULS row reader against the known faults of the FCC files, each as a few inline
// lines: what comes out as fields, and what the report says was repaired or rejected.
#include "samapi/import/uls_record_reader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "samapi/import/uls_date.h"

namespace samapi::import {
namespace {

class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t read(char* buffer, std::size_t size) override {
    std::size_t n = std::min(size, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }
  std::int64_t total_size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  bool failed() const override { return false; }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// An EN row of the 30-field layout with the given street and optional tail fields.
std::string en_row(const std::string& usi, const std::string& street, const std::string& entity = "SMITH, JOHN Q") {
  return "EN|" + usi + "|||K1ABC|L|L001|" + entity + "|JOHN|Q|SMITH|||||" + street +
         "|SPRINGFIELD|MA|01101|||000|0001|I||||||";
}

// An EN row of exactly `length` bytes (at least the row with an empty street), its
// street filled with S.
std::string padded_row(std::size_t length) {
  const std::size_t bare = en_row("1", "").size();
  return en_row("1", std::string(length > bare ? length - bare : 0, 'S'));
}

struct Read {
  std::vector<Fields> rows;
  ImportReport report;
};

Read read_all(const std::string& bytes, const UlsLayout& layout = en_layout()) {
  Read result;
  StringSource source(bytes);
  LineReader lines(source);
  FileTally& tally = result.report.file(layout.file_name);
  UlsRecordReader reader(lines, layout, result.report, tally);
  Fields fields;
  while (reader.next(fields)) result.rows.push_back(fields);
  return result;
}

struct QuirkCase {
  const char* name;
  std::string bytes;
  std::size_t rows;
  std::string street_of_first;  // expected street of the first row
  std::string issue;            // a text the summary must hold, empty: none expected
};

TEST(UlsRecordReader, SurvivesTheKnownQuirks) {
  const QuirkCase cases[] = {
      {"crlf line ends", en_row("1", "1 MAIN ST") + "\r\n" + en_row("2", "2 MAIN ST") + "\r\n", 2, "1 MAIN ST", ""},
      {"record broken across lines",
       "EN|1|||K1ABC|L|L001|SMITH, JOHN Q|JOHN|Q|SMITH|||||12 ELM\r\nST|SPRINGFIELD|MA|01101||||000|0001|I||||||\r\n" +
           en_row("2", "X"),
       2, "12 ELM ST", "EN.dat repaired: record broken across lines, joined: 1 row, line 1"},
      {"stray pipe between street and city: either could hold it", en_row("1", "12|ELM ST") + "\n", 0, "",
       "EN.dat rejected: stray '|', cannot tell which field holds it: 1 row, line 1"},
      {"stray pipe in the entity name", en_row("1", "1 MAIN", "SMITH,| JOHN Q") + "\n", 1, "1 MAIN",
       "EN.dat repaired: stray '|' in a text field, rejoined: 1 row, line 1"},
      {"stray quote", en_row("1", "12 \"ELM ST") + "\n", 1, "12 ELM ST", "EN.dat repaired: stray '\"' removed: 1 row"},
      {"short row of an older layout",
       "EN|1|||K1ABC|L|L001|SMITH, JOHN Q|JOHN|Q|SMITH|||||4 OAK|TOWN|MA|01101\n" + en_row("2", "X"), 2, "4 OAK", ""},
      {"long row of a newer layout", en_row("1", "5 OAK") + "|NEW|FIELDS\n", 1, "5 OAK", ""},
      {"non-ascii bytes",
       en_row("1",
              "\xC3\x89"
              "COLE \xFF\x00 ST") +
           "\n",
       1,
       "\xC3\x89"
       "COLE \xFF\x00 ST",
       ""},
      {"line without record type", "garbage\n" + en_row("1", "6 OAK") + "\n", 1, "6 OAK",
       "EN.dat rejected: does not begin with EN|: 1 row, line 1"},
      {"shifted beyond repair", "EN|1|||K1ABC|L|L001|A|B|C|D|||||S|C|MASS|ZIPX|||x|y|zz|||||||1|2\n", 0, "",
       "EN.dat rejected: more fields than the layout, none can be rejoined: 1 row, line 1"},
      {"row of exactly 64 KiB", padded_row(MAX_LINE_BYTES) + "\r\n" + en_row("2", "7 OAK") + "\n", 2,
       std::string(MAX_LINE_BYTES - padded_row(0).size(), 'S'), ""},
      {"row one byte over 64 KiB, then a sound row",
       padded_row(MAX_LINE_BYTES + 1) + "\r\n" + en_row("2", "7 OAK") + "\n", 1, "7 OAK",
       "EN.dat rejected: row longer than 65536 bytes: 1 row, line 1"},
      {"record joined past 64 KiB, its lines passed over",
       "EN|1|||K1ABC|L|L001|SMITH" + std::string(40000, 'x') + "\n" + std::string(40000, 'y') + "\nzz|A\n" +
           en_row("2", "8 OAK") + "\n",
       1, "8 OAK", "EN.dat rejected: row longer than 65536 bytes: 1 row, line 1"},
      {"more stray bars than a real row has", en_row("1", "9|9|9|9|9|9|9|9|9|ELM ST") + "\n", 0, "",
       "EN.dat rejected: more fields than the layout, none can be rejoined: 1 row, line 1"},
  };
  for (const QuirkCase& c : cases) {
    SCOPED_TRACE(c.name);
    Read result = read_all(c.bytes);
    ASSERT_EQ(result.rows.size(), c.rows);
    if (c.rows > 0) {
      EXPECT_EQ(result.rows[0][en::STREET], c.street_of_first);
    }
    std::string summary = result.report.summary();
    if (c.issue.empty()) {
      EXPECT_EQ(summary.find("repaired"), std::string::npos) << summary;
    } else {
      EXPECT_NE(summary.find(c.issue), std::string::npos) << summary;
    }
    const FileTally& tally = result.report.files()[0];
    EXPECT_EQ(tally.read, static_cast<std::int64_t>(c.rows) + tally.rejected);
  }
}

TEST(UlsRecordReader, NonAsciiNulStaysInsideTheField) {
  Read result = read_all(en_row("1", std::string("A\0B", 3)) + "\n");
  ASSERT_EQ(result.rows.size(), 1u);
  EXPECT_EQ(result.rows[0][en::STREET], std::string("A\0B", 3));
  EXPECT_EQ(result.rows[0][en::CITY], "SPRINGFIELD");
}

TEST(UlsRecordReader, AStrayPipeInAHeaderRowIsRejected) {
  std::string hd = "HD|7|F||K1ABC|A|HA|01/02/2020|01/02|2030|";
  Read result = read_all(hd + "\n", hd_layout());
  EXPECT_TRUE(result.rows.empty());
  EXPECT_EQ(result.report.files()[0].rejected, 1);
}

TEST(UlsDate, ParsesOnlyRealCalendarDays) {
  EXPECT_EQ(date_key(parse_uls_date("02/29/2024")), 20240229);
  EXPECT_EQ(date_key(parse_uls_date("12/31/1999")), 19991231);
  for (const char* bad : {"", "02/29/2023", "13/01/2020", "1/02/2020", "00/10/2020", "01/32/2020", "ab/cd/efgh"})
    EXPECT_EQ(parse_uls_date(bad).year, 0) << bad;
}

}  // namespace
}  // namespace samapi::import
