// Choosing and opening the message file of the user's language, and printing its
// blocks and label lines. The first request reads the file once, in one read of its
// bytes, cuts it into the lines that reading it line by line from its beginning gives,
// and indexes its blocks and label lines; every request is answered from that index,
// exactly as a fresh read would answer it.
#include "server/message_catalogue.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/config_text.h"
#include "common/text_lines.h"
#include "platform/console.h"
#include "platform/run_end.h"
#include "server/exit_codes.h"
#include "server/message_file.h"
#include "server/server_config.h"

namespace server {

namespace {

constexpr std::size_t NAME_BUFFER = 80;
// Significant lines 1 to 4 of BREVIX.CFG are its own settings; message files follow.
constexpr int FIRST_MESSAGE_FILE_LINE = 5;

std::unique_ptr<platform::DosFile>& open_stream() {
  static std::unique_ptr<platform::DosFile> stream;
  return stream;
}

// The open message file's lines in pieces of at most 255 characters, as reading it
// line by line into the 256-byte buffer gives them, with the pieces that begin a block
// and those that are label lines. A block runs from its first piece to the next comment
// line. Each piece is kept NUL-terminated in one text, so that a NUL byte inside a line
// ends the piece's text there as it ends the line buffer's.
struct MessageIndex {
  bool built = false;
  std::string text;
  std::vector<std::size_t> pieces;        // where each piece starts in text
  std::vector<std::size_t> block_starts;  // of block 1, 2, ...: indexes into pieces
  std::vector<std::size_t> label_lines;   // of label line 1, 2, ...

  const char* piece(std::size_t at) const { return text.c_str() + pieces[at]; }
};

MessageIndex& message_index() {
  static MessageIndex index;
  return index;
}

bool is_comment_line(const char* line) { return line[0] == '#' || line[0] == ';'; }

// The index of the open message file, built from one read of it at its first use.
const MessageIndex& indexed_message_file(platform::DosFile& file) {
  MessageIndex& index = message_index();
  if (index.built) return index;
  file.rewind();
  const std::string bytes = file.read_rest();
  index.text.reserve(bytes.size() + bytes.size() / 16 + 1);
  constexpr std::size_t LONGEST_PIECE = MESSAGE_LINE_BUFFER - 1;
  bool inside_block = false;
  for (std::size_t from = 0; from < bytes.size();) {
    const std::size_t line_feed = bytes.find('\n', from);
    const std::size_t line_end = line_feed == std::string::npos ? bytes.size() : line_feed + 1;
    const std::size_t length = std::min(line_end - from, LONGEST_PIECE);
    const std::size_t at = index.pieces.size();
    index.pieces.push_back(index.text.size());
    index.text.append(bytes, from, length);
    index.text.push_back('\0');
    from += length;
    if (is_comment_line(index.piece(at))) {
      inside_block = false;
      continue;
    }
    index.label_lines.push_back(at);
    if (!inside_block) index.block_starts.push_back(at);
    inside_block = true;
  }
  index.built = true;
  return index;
}

// The rest of a significant line of BREVIX.CFG after its leading blanks, or nullptr
// for a line that is not significant. Only spaces are skipped: a tab makes a line
// significant even when only a remark follows it.
const char* significant_rest(const char* line) {
  while (*line == ' ') ++line;
  if (*line == '#' || *line == ';' || *line == '\n' || *line == '\0') return nullptr;
  return line;
}

[[noreturn]] void report_cannot_open_text(const char* name) {
  platform::console_printf("Cannot open %s", name);
  platform::end_run(EXIT_TO_BBS);
}

// The full rest of the message-file line for the user's language (the default line
// when there is none); returns 1 when the language had a line of its own.
int choose_message_line(std::string& rest) {
  const ServerConfig& config = server_config();
  common::TextLines lines(config.config_text);
  std::string fallback;
  char line[MESSAGE_LINE_BUFFER];
  int count = 0;
  while (lines.read_line(line, sizeof line)) {
    const char* text = significant_rest(line);
    if (text == nullptr) continue;
    ++count;
    if (count < FIRST_MESSAGE_FILE_LINE) continue;
    int language_of_line = count - FIRST_MESSAGE_FILE_LINE;
    if (config.language == language_of_line) {
      rest = text;
      return 1;
    }
    if (language_of_line == 0) fallback = text;
  }
  rest = fallback;
  return 0;
}

}  // namespace

platform::DosFile* message_file() { return open_stream().get(); }

int choose_message_file(char* name) {
  std::string rest;
  int own_line = choose_message_line(rest);
  std::size_t length = rest.size() < NAME_BUFFER - 1 ? rest.size() : NAME_BUFFER - 1;
  std::memcpy(name, rest.data(), length);
  name[length] = '\0';
  return own_line;
}

void open_message_file() {
  std::string rest;
  choose_message_line(rest);
  std::string name(rest.size() + 1, '\0');
  common::trim_config_line(name.data(), rest.c_str());
  name.resize(std::strlen(name.c_str()));
  // Without a message-file line there is no name to show; the configuration file
  // that lacks it is named instead.
  if (name.empty()) report_cannot_open_text(server_config().config_file_name);
  // A name too long for the DOS 80-byte buffer is refused, not cut into another name.
  if (name.size() >= NAME_BUFFER) report_cannot_open_text(name.c_str());
  message_index() = MessageIndex();
  open_stream() = platform::DosFile::open(name, platform::FileMode::read_text);
  if (!open_stream()) report_cannot_open_text(name.c_str());
}

void print_message_block(std::int16_t n) {
  platform::DosFile* file = message_file();
  if (file == nullptr || n <= 0) return;
  const MessageIndex& index = indexed_message_file(*file);
  if (static_cast<std::size_t>(n) > index.block_starts.size()) return;
  for (std::size_t at = index.block_starts[static_cast<std::size_t>(n) - 1]; at < index.pieces.size(); ++at) {
    const char* line = index.piece(at);
    if (is_comment_line(line)) return;
    expand_placeholders(line);
  }
}

void print_label_line(std::int16_t n) {
  platform::DosFile* file = message_file();
  if (file == nullptr || n <= 0) return;
  const MessageIndex& index = indexed_message_file(*file);
  if (static_cast<std::size_t>(n) > index.label_lines.size()) return;
  char line[MESSAGE_LINE_BUFFER];
  common::cut_init_line(line, index.piece(index.label_lines[static_cast<std::size_t>(n) - 1]));
  expand_placeholders(line);
  platform::console_write(" ");
}

}  // namespace server
