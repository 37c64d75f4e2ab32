// BREVIX.CFG, the lookup server's own configuration: found beside the program or
// along the search path, its first four value lines (common/brevix_config_format.h)
// fill ServerConfig.
#pragma once

namespace server {

// Locates and reads BREVIX.CFG for the program started as program_path; fills
// config_file_name, config_text (the whole file, which the message-file choice reads
// again from memory), bbs_init_path, state_path_prefix, sam_directory and
// zip_page_size. A file that cannot be found or opened, or a value too long for its
// field, prints "%s Cannot be opened.\n\n" and ends the run with exit code 0.
void load_program_config(const char* program_path);

}  // namespace server
