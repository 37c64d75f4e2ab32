// TAVOLD against a model of the straightforward builder: a sorted singly linked list
// into which each record is inserted by a walk from the head. For random data files
// the console output and the index must be identical byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <list>
#include <random>
#include <string>

#include "tests/wpindex/white_pages_fixture.h"

namespace wpindex_test {
namespace {

// Predicts with a simple sorted list what the program must print and write for a random data file,
// then compares that with a real run, twelve times over. The model appends to its report in the
// order the program prints, and turns the list into index entries once the data is used up. One
// generator with a fixed seed serves all rounds, so a failing round can be repeated with the same
// standard library.
struct ModelRun {
  std::string reading_report;
  std::string index;
  long total = 0;
  long kept = 0;
};

int compare_unsigned(const std::string& a, const std::string& b) {
  // The extra byte takes in the terminator, so K against KA compares zero with A and sorts first.
  // Callsigns here hold no zero byte, so a result of 0 means they are equal.
  return std::memcmp(a.c_str(), b.c_str(), std::min(a.size(), b.size()) + 1);
}

ModelRun list_insertion_model(const std::string& data) {
  struct Node {
    std::string callsign;
    std::int32_t record_number;
  };
  std::list<Node> sorted;
  ModelRun run;
  run.reading_report = "\n";
  // Only whole records are visited: 400 bytes give offsets 0 and 194, and the last 12 bytes are
  // left out.
  for (std::size_t offset = 0; offset + 194 <= data.size(); offset += 194) {
    const char first = data[offset];
    // strchr also finds the terminator of its search string, so a zero first byte has to be
    // excluded separately.
    if (std::strchr("VAKNW", first) != nullptr && first != '\0') {
      std::size_t length = 0;
      while (length < 7 && data[offset + length] != '\0') ++length;
      if (length == 7) {
        run.reading_report += "Skipped record " + std::to_string(run.total) + ": callsign too long\n";
      } else {
        std::string callsign = data.substr(offset, length);
        auto at = sorted.begin();
        for (; at != sorted.end(); ++at) {
          int order = compare_unsigned(at->callsign, callsign);
          if (order == 0) run.reading_report += "Dupe " + callsign + "\n";
          // Stopping at the first entry that is not smaller puts a newcomer before its equals and
          // reports a duplicate once.
          if (order >= 0) break;
        }
        sorted.insert(at, Node{callsign, static_cast<std::int32_t>(run.total)});
        ++run.kept;
      }
    }
    // Dropped and skipped records count as well, which keeps record numbers equal to positions in
    // the file.
    ++run.total;
    if (run.total % 100 == 0) {
      char line[32];
      std::snprintf(line, sizeof line, "Records %8ld\r", run.total);
      run.reading_report += line;
    }
  }
  char line[32];
  std::snprintf(line, sizeof line, "Records %8ld\n", run.total);
  run.reading_report += line;
  for (const Node& node : sorted) run.index += index_entry(node.callsign, node.record_number);
  return run;
}

// Callsigns from a small alphabet, so that duplicates and prefixes are frequent, with
// bytes above 127, first bytes that fail the filter, texts that are too long, and
// garbage after the terminator.
std::string random_data_file(std::mt19937& random) {
  // Ten of the 18 choices pass the filter. The zero byte is appended separately because a literal
  // would end at it.
  const std::string first_bytes = std::string("VAKNWVAKNWkq1 Z\x80\xff") + std::string(1, '\0');
  const std::string later_bytes = "AK1\xe9\x80W";
  std::uniform_int_distribution<std::size_t> record_count(0, 2500);
  // Lengths 7 and 8 are the ones that are too long.
  std::uniform_int_distribution<int> length(1, 8);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string data;
  const std::size_t records = record_count(random);
  for (std::size_t r = 0; r < records; ++r) {
    std::string callsign(1, first_bytes[static_cast<std::size_t>(random()) % first_bytes.size()]);
    const int n = length(random);
    for (int i = 1; i < n; ++i)
      callsign.push_back(later_bytes[static_cast<std::size_t>(random()) % later_bytes.size()]);
    std::string record = white_pages_record(callsign);
    if (callsign.size() < 7) {
      // Leaves the terminator alone: a three-character callsign keeps its zero at offset 3 and
      // gets random bytes from 4 to 31.
      for (std::size_t i = callsign.size() + 1; i < 32; ++i) record[i] = static_cast<char>(byte(random));
    }
    data += record;
  }
  // At most 193 bytes, so the tail never makes a whole record.
  data += std::string(static_cast<std::size_t>(random()) % 194, 'K');
  return data;
}

TEST(TavoldEquivalence, SameOutputAndIndexAsListInsertion) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    test_support::ScratchDir scratch;
    const std::string data = random_data_file(random);
    scratch.write("wp/TROQ_WP.DAT", data);
    const std::string directory = scratch.at("wp");
    const ModelRun model = list_insertion_model(data);
    test_support::ProgramResult result = run_tavold({directory});
    EXPECT_EQ(result.output, banner() + reading_line(directory) + model.reading_report + writing_line(directory) +
                                 totals(model.total, model.kept));
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(scratch.read("wp/TROQ_WP.NDX"), model.index);
  }
}

}  // namespace
}  // namespace wpindex_test
