// ServerConfig: what one run of the lookup server knows about its installation and its
// user, gathered at start-up from BREVIX.CFG, the BBS initialisation file and the
// user's INF.SYS record. One instance per run; every part of the server reads it. What
// the run comes to know as it goes is kept apart, in its RunContext.
#pragma once

#include <cstdint>
#include <string>

namespace server {

struct ServerConfig {
  std::int16_t zip_page_size = 0;
  char bbs_init_path[80] = {};
  char state_path_prefix[80] = {};
  char sam_directory[80] = {};
  char bbs_system_directory[80] = {};
  char config_file_name[80] = {};
  // The text of that file as read at start-up; the message-file choice parses it again
  // from here.
  std::string config_text;
  char bbs_text_c[81] = {};
  char bbs_text_V[81] = {};
  char bbs_text_O[81] = {};
  char user_text_I[13] = {};
  char user_text_U[7] = {};
  std::int8_t language = 0;
};

// The one instance of the run.
ServerConfig& server_config();

}  // namespace server
