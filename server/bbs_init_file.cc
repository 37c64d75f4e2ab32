// Reading the four lines the lookup server takes from the BBS initialisation file.
#include "server/bbs_init_file.h"

#include <cstring>

#include "common/config_text.h"
#include "common/init_srv_format.h"
#include "platform/dos_file.h"
#include "server/run_failure.h"
#include "server/server_config.h"

namespace server {

namespace {

// A display text is only shown, so one longer than its field is cut to it.
template <std::size_t N>
void store_cut(char (&field)[N], const std::string& text) {
  std::size_t length = text.size() < N - 1 ? text.size() : N - 1;
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

std::string cut_value(const std::string& piece) {
  char value[common::INIT_SRV_PIECE_CHARACTERS + 1];
  common::cut_init_line(value, piece.c_str());
  return value;
}

}  // namespace

int scan_bbs_init_file(const char* path, BbsInitLines& lines) {
  auto file = platform::DosFile::open(path, platform::FileMode::read_text);
  if (!file) return 0;
  const common::InitSrv values = common::decode_init_srv(*file);
  lines.text_c = cut_value(values.lines[common::INIT_SRV_QTH]);
  lines.system_directory = cut_value(values.lines[common::INIT_SRV_SYSTEM_DIRECTORY]);
  lines.text_V = cut_value(values.lines[common::INIT_SRV_SYSOP_FIRST_NAME]);
  lines.text_O = cut_value(values.lines[common::INIT_SRV_SYSOP_CALLSIGN]);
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
