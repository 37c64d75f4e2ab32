// Reading the four lines the lookup server takes from the BBS initialisation file.
#include "server/bbs_init_file.h"

#include <cstring>

#include "platform/dos_file.h"
#include "server/config_text.h"
#include "server/run_failure.h"
#include "server/server_config.h"

namespace server {

namespace {

constexpr std::size_t INIT_PIECE_CHARACTERS = 254;

// A display text is only shown, so one longer than its field is cut to it.
template <std::size_t N>
void store_cut(char (&field)[N], const std::string& text) {
  std::size_t length = text.size() < N - 1 ? text.size() : N - 1;
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

}  // namespace

int scan_bbs_init_file(const char* path, BbsInitLines& lines) {
  auto file = platform::DosFile::open(path, platform::FileMode::read_text);
  if (!file) return 0;
  char piece[INIT_PIECE_CHARACTERS + 1];
  int count = 0;
  while (file->read_line(piece, sizeof piece)) {
    if (piece[0] == '#') continue;
    ++count;
    std::string* target = count == 4    ? &lines.text_c
                          : count == 5  ? &lines.system_directory
                          : count == 11 ? &lines.text_V
                          : count == 12 ? &lines.text_O
                                        : nullptr;
    if (target == nullptr) continue;
    cut_init_line(piece, piece);
    *target = piece;
  }
  return 1;
}

void store_bbs_init_lines(int scanned, const BbsInitLines& lines) {
  ServerConfig& config = server_config();
  if (scanned == 0) report_cannot_open(config.bbs_init_path);
  // The system directory becomes part of file names: cut, it would name another file.
  if (lines.system_directory.size() >= sizeof config.bbs_system_directory) report_cannot_open(config.bbs_init_path);
  store_cut(config.bbs_text_c, lines.text_c);
  store_cut(config.bbs_system_directory, lines.system_directory);
  store_cut(config.bbs_text_V, lines.text_V);
  store_cut(config.bbs_text_O, lines.text_O);
}

}  // namespace server
