// The scratch installation that the lookup-server harnesses share.
#include "fuzz/server_installation.h"

#include <cstring>

#include "fuzz/fuzz_support.h"
#include "server/message_catalogue.h"
#include "server/server_config.h"

namespace fuzz {

namespace {

void copy_text(char* field, std::size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::strncpy(field, text.c_str(), size - 1);
}

// Seventeen label lines as block 1, then blocks 2 to 28, each line naming its block and
// carrying placeholders, so that reports exercise the expansion too.
std::string small_catalogue() {
  std::string text = "# labels\n";
  for (int i = 1; i <= 17; ++i) text += "Label " + std::to_string(i) + " $U\n";
  for (int block = 2; block <= 28; ++block) {
    text += "# block " + std::to_string(block) + "\n";
    text += "Block " + std::to_string(block) + " $c $V $O $I $$ $W\n";
  }
  return text;
}

}  // namespace

const char* installation_stamp() { return "FUZZ 2026-01-01\r\n"; }

void write_sam_stamp() { write_scratch_file("samdb1.dat", std::string(installation_stamp()) + "rest of file\n"); }

void set_up_server_run(const std::string& message_file_name, bool write_catalogue) {
  server::ServerConfig& config = server::server_config();
  config = server::ServerConfig{};
  const std::string& scratch = scratch_directory();
  copy_text(config.bbs_init_path, sizeof config.bbs_init_path, scratch + "/INIT.SRV");
  copy_text(config.state_path_prefix, sizeof config.state_path_prefix, scratch + "/");
  copy_text(config.sam_directory, sizeof config.sam_directory, scratch);
  copy_text(config.bbs_system_directory, sizeof config.bbs_system_directory, scratch + "/");
  copy_text(config.config_file_name, sizeof config.config_file_name, scratch + "/BREVIX.CFG");
  copy_text(config.bbs_text_c, sizeof config.bbs_text_c, "QTH");
  copy_text(config.bbs_text_V, sizeof config.bbs_text_V, "SYSOP");
  copy_text(config.bbs_text_O, sizeof config.bbs_text_O, "N0BBS");
  copy_text(config.user_text_I, sizeof config.user_text_I, "ANNA");
  copy_text(config.user_text_U, sizeof config.user_text_U, "N0CALL");
  config.zip_page_size = 5;
  write_scratch_file("BREVIX.CFG", scratch + "/INIT.SRV\n" + scratch + "/\n" + scratch + "\n5\n" + scratch + "/" +
                                       message_file_name + "\n");
  if (write_catalogue) write_scratch_file(message_file_name, small_catalogue());
  run_guarded([] { server::open_message_file(); });
}

}  // namespace fuzz
