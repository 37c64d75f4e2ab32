// The writing pass of the white-pages index builder. The index is written to a
// temporary file, synced and renamed over TROQ_WP.NDX, so that a run that fails, is
// killed halfway or loses its power leaves the earlier index whole for the lookup server.
#include "wpindex/write_index.h"

#include <cstdint>

#include "common/white_pages_format.h"
#include "platform/console.h"
#include "platform/replace_file.h"
#include "platform/run_end.h"

namespace wpindex {

namespace {

constexpr std::size_t ENTRIES_PER_WRITE = 4096;

[[noreturn]] void fail(std::unique_ptr<platform::FileReplacement>& replacement, const char* report) {
  replacement.reset();
  platform::console_write(report);
  platform::end_run(0);
}

}  // namespace

void write_index(const std::string& index_path, const IndexList& list) {
  std::unique_ptr<platform::FileReplacement> replacement = platform::FileReplacement::begin(index_path);
  if (!replacement) {
    platform::console_write("Unable to open output file\n\n");
    platform::end_run(0);
  }

  platform::DosFile& file = replacement->file();
  static std::uint8_t buffer[ENTRIES_PER_WRITE * common::WHITE_PAGES_INDEX_ENTRY_SIZE];
  std::size_t filled = 0;
  bool written = true;
  for (std::size_t i = 0; i < list.size() && written; ++i) {
    const IndexNode& node = list.node(i);
    common::WhitePagesIndexEntry entry;
    for (std::size_t b = 0; b < common::WHITE_PAGES_INDEX_CALLSIGN_WIDTH; ++b) entry.callsign[b] = node.callsign[b];
    entry.record_number = node.record_number;
    common::encode_white_pages_index_entry(entry, buffer + filled * common::WHITE_PAGES_INDEX_ENTRY_SIZE);
    if (++filled == ENTRIES_PER_WRITE) {
      written = file.write(buffer, filled * common::WHITE_PAGES_INDEX_ENTRY_SIZE);
      filled = 0;
    }
  }
  if (written && filled > 0) written = file.write(buffer, filled * common::WHITE_PAGES_INDEX_ENTRY_SIZE);
  if (!written || !file.sync()) fail(replacement, "Unable to write output file\n\n");

  // The index itself cannot be replaced (a directory of that name, say): the same
  // report as an index that cannot be created.
  if (!replacement->commit()) fail(replacement, "Unable to open output file\n\n");
}

}  // namespace wpindex
