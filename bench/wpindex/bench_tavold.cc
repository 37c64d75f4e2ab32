// Measures TAVOLD on generated white-pages files: side by side with a list-insertion
// builder at 50,000 records, and alone at 1,000,000 for wall time, peak memory and the
// growth of the time per record.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/child_process.h"

namespace {

constexpr std::size_t RECORD_SIZE = 194;

// Writes deterministic records to path: nine in ten North American, callsigns of 4 to
// 6 characters, about one in a hundred a duplicate of an earlier one. They go out one
// at a time so that this process's peak memory stays far below tavold's: the kernel
// counts the peak of the process that spawns a child into the child's own.
void write_generated_data(const std::string& path, std::size_t records) {
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  const char prefixes[] = "KNWAKNWAVG";
  const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::ofstream out(path, std::ios::binary);
  std::vector<std::string> earlier;
  for (std::size_t r = 0; r < records; ++r) {
    std::string callsign;
    if (!earlier.empty() && next() % 100 == 0) {
      callsign = earlier[next() % earlier.size()];
    } else {
      callsign.push_back(prefixes[next() % 10]);
      callsign.push_back(static_cast<char>('0' + next() % 10));
      std::size_t suffix = 2 + next() % 3;
      for (std::size_t i = 0; i < suffix; ++i) callsign.push_back(letters[next() % 26]);
      if (earlier.size() < 4096) earlier.push_back(callsign);
    }
    char record[RECORD_SIZE] = {};
    std::memcpy(record, callsign.data(), callsign.size());
    std::memcpy(record + 32, "@HOME.BBS", 9);
    out.write(record, RECORD_SIZE);
  }
}

struct Measured {
  double seconds = 0;
  long peak_kib = 0;
  int exit_code = -1;
};

Measured run_tavold(const std::string& directory) {
  platform::ChildCommand command;
  command.argv = {TAVOLD_PATH, directory};
  command.output = platform::ChildStream::null;
  platform::ChildProcess tavold;
  auto start = std::chrono::steady_clock::now();
  Measured measured;
  if (tavold.start(command) == 0) {
    measured.exit_code = tavold.wait();
    measured.peak_kib = tavold.peak_resident_kib();
  }
  measured.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return measured;
}

// The straightforward builder: one heap node per record kept, inserted by a walk from
// the head of a sorted singly linked list; then the index written in list order.
struct ListNode {
  char callsign[7];
  std::int32_t record_number;
  ListNode* next;
};

int compare_text(const char* a, const char* b) {
  auto* x = reinterpret_cast<const unsigned char*>(a);
  auto* y = reinterpret_cast<const unsigned char*>(b);
  while (*x != 0 && *x == *y) ++x, ++y;
  return *x - *y;
}

double run_list_insertion(const std::string& directory) {
  auto start = std::chrono::steady_clock::now();
  std::ifstream in(directory + "/TROQ_WP.DAT", std::ios::binary);
  ListNode* head = nullptr;
  char record[RECORD_SIZE];
  std::int32_t number = 0;
  long dupes = 0;
  while (in.read(record, RECORD_SIZE)) {
    if (std::strchr("VAKNW", record[0]) != nullptr && record[0] != '\0') {
      auto* node = static_cast<ListNode*>(std::malloc(sizeof(ListNode)));
      ListNode** link = &head;
      while (*link != nullptr) {
        int order = compare_text((*link)->callsign, record);
        if (order == 0) ++dupes;
        if (order >= 0) break;
        link = &(*link)->next;
      }
      node->next = *link;
      *link = node;
      std::memcpy(node->callsign, record, 7);
      node->record_number = number;
    }
    ++number;
  }
  std::ofstream out(directory + "/MODEL.NDX", std::ios::binary);
  for (ListNode* node = head; node != nullptr;) {
    char entry[11] = {};
    std::strncpy(entry, node->callsign, 7);
    for (int i = 0; i < 4; ++i)
      entry[7 + i] = static_cast<char>((static_cast<std::uint32_t>(node->record_number) >> (8 * i)) & 0xFF);
    out.write(entry, 11);
    ListNode* next = node->next;
    std::free(node);
    node = next;
  }
  out.close();
  std::printf("(list insertion met %ld duplicates)\n", dupes);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main() {
  const std::string root =
      (std::filesystem::temp_directory_path() / ("bench_tavold." + std::to_string(getpid()))).string();
  std::filesystem::create_directories(root);

  const std::size_t small_records = 50000;
  write_generated_data(root + "/TROQ_WP.DAT", small_records);
  Measured small = run_tavold(root);
  double list_seconds = run_list_insertion(root);
  bool same = read_file(root + "/TROQ_WP.NDX") == read_file(root + "/MODEL.NDX");
  std::printf(
      "50,000 records: tavold %.3f s, list insertion %.3f s: tavold %.0fx faster (target >= 100x); indexes %s\n",
      small.seconds, list_seconds, list_seconds / small.seconds, same ? "identical" : "DIFFER");

  const std::size_t large_records = 1000000;
  write_generated_data(root + "/TROQ_WP.DAT", large_records);
  Measured large = run_tavold(root);
  const double data_kib = static_cast<double>(large_records * RECORD_SIZE) / 1024.0;
  std::printf("1,000,000 records: tavold %.3f s (exit %d), peak memory %ld KiB = %.3f of the data file's %.0f KiB\n",
              large.seconds, large.exit_code, large.peak_kib, static_cast<double>(large.peak_kib) / data_kib, data_kib);
  const double small_per_record = small.seconds / static_cast<double>(small_records);
  const double large_per_record = large.seconds / static_cast<double>(large_records);
  std::printf("time per record: %.3f us at 1,000,000 vs %.3f us at 50,000: ratio %.2f (target <= 1.5)\n",
              large_per_record * 1e6, small_per_record * 1e6, large_per_record / small_per_record);

  std::filesystem::remove_all(root);
  return same && small.exit_code == 1 && large.exit_code == 1 ? 0 : 1;
}
