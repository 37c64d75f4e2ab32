// Looking a station up in the BBS white pages.
#include "server/home_bbs.h"

#include <cstring>

#include "common/ascii.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "server/message_catalogue.h"
#include "server/path_buffer.h"
#include "server/server_config.h"

namespace server {

namespace {

bool is_key_character(char c) { return common::is_ascii_letter_or_digit(c); }

// The entry at probe, or false when it cannot be read (the probe one past the last
// entry included).
bool read_index_entry(platform::DosFile& index, std::int32_t probe, common::WhitePagesIndexEntry& entry) {
  std::uint8_t bytes[common::WHITE_PAGES_INDEX_ENTRY_SIZE];
  if (!index.seek(static_cast<std::int64_t>(probe) * static_cast<std::int64_t>(sizeof bytes))) return false;
  if (index.read(bytes, sizeof bytes) != sizeof bytes) return false;
  entry = common::decode_white_pages_index_entry(bytes);
  return true;
}

}  // namespace

void cut_callsign_key(char* text) {
  const char* from = text;
  while (*from == ' ') ++from;
  std::size_t n = 0;
  while (is_key_character(from[n])) {
    text[n] = from[n];
    ++n;
  }
  text[n] = '\0';
}

std::int32_t find_white_pages_record(const char* directory, const char* key) {
  char path[PATH_BUFFER_SIZE];
  if (!form_path(path, directory, "\\TROQ_WP.NDX")) return -1;
  auto index = platform::DosFile::open(path, platform::FileMode::read_binary);
  if (!index) return -1;
  std::int64_t length = index->length();
  if (length < 0) return -1;
  std::int64_t whole_entries = length / static_cast<std::int64_t>(common::WHITE_PAGES_INDEX_ENTRY_SIZE);
  std::int32_t count = whole_entries > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(whole_entries);
  std::int32_t low = 0;
  std::int32_t high = count;
  std::int32_t probe = count / 2;
  bool near_end = false;
  bool last_probe = false;
  for (;;) {
    common::WhitePagesIndexEntry entry;
    if (!read_index_entry(*index, probe, entry)) return -1;
    int order = common::compare_callsign_text(key, entry.callsign);
    if (order == 0) return entry.record_number;
    if (last_probe) return -1;
    if (order < 0) {
      high = probe;
    } else {
      low = probe;
    }
    std::int32_t gap = high - low;
    if (gap <= 0) return -1;
    if (gap > 1) {
      probe = low + gap / 2;
    } else if (!near_end) {
      // Two neighbours are left: low is read once more, then high as the final probe.
      near_end = true;
      probe = low;
    } else {
      last_probe = true;
      probe = high;
    }
  }
}

int read_white_pages_record(common::WhitePagesRecord& record, const char* directory, std::int32_t n) {
  char path[PATH_BUFFER_SIZE];
  if (!form_path(path, directory, "\\TROQ_WP.DAT")) return 0;
  auto data = platform::DosFile::open(path, platform::FileMode::read_binary);
  if (!data) return 0;
  if (!data->seek(static_cast<std::int64_t>(n) * static_cast<std::int64_t>(common::WHITE_PAGES_RECORD_SIZE))) return 0;
  return data->read(record.bytes, sizeof record.bytes) == sizeof record.bytes ? 1 : 0;
}

int print_home_bbs(const char* callsign) {
  char key[CALLSIGN_KEY_SIZE];
  std::strncpy(key, callsign, sizeof key - 1);
  key[sizeof key - 1] = '\0';
  cut_callsign_key(key);
  char directory[PATH_BUFFER_SIZE];
  common::WhitePagesRecord record;
  if (!form_path(directory, server_config().bbs_system_directory, "\\wp")) {
    print_message_block(BLOCK_NO_HOME_BBS);
    return 0;
  }
  std::int32_t number = find_white_pages_record(directory, key);
  if (number < 0 || !read_white_pages_record(record, directory, number)) {
    print_message_block(BLOCK_NO_HOME_BBS);
    return 0;
  }
  common::WhitePagesTexts texts = common::decode_white_pages_texts(record);
  if (common::compare_callsign_text(texts.callsign, key) != 0) {
    print_message_block(BLOCK_NO_HOME_BBS);
    return 0;
  }
  print_label_line(LABEL_HOME_BBS);
  platform::console_printf("%s\n", texts.home_bbs);
  return 1;
}

}  // namespace server
