// Locating and reading BREVIX.CFG.
#include "server/program_config.h"

#include <cstring>
#include <optional>
#include <string>

#include "common/brevix_config_format.h"
#include "common/decimal.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/environment.h"
#include "platform/run_end.h"
#include "server/exit_codes.h"
#include "server/server_config.h"

namespace server {

namespace {

constexpr std::size_t NAME_FIELD_BYTES = sizeof(ServerConfig::config_file_name);
static_assert(NAME_FIELD_BYTES == common::CONFIG_FILE_NAME_BYTES);

[[noreturn]] void report_config_unusable(const char* name) {
  platform::console_printf("%s Cannot be opened.\n\n", name);
  platform::end_run(EXIT_TO_BBS);
}

// A directory of the search joined with the bare name; a DOS entry keeps its
// backslashes, a Linux one gets a slash.
std::string join_search_entry(const std::string& directory, const char* bare_name) {
  std::string joined = directory;
  if (!joined.empty() && joined.back() != '/' && joined.back() != '\\') {
    bool dos_style = joined.find('\\') != std::string::npos && joined.find('/') == std::string::npos;
    joined += dos_style ? '\\' : '/';
  }
  return joined + bare_name;
}

// The first directory of the search (the current one, then PATH) that holds the bare
// name; empty when none does.
std::string search_config_file(const char* bare_name) {
  std::string candidate = join_search_entry(platform::current_directory(), bare_name);
  if (platform::file_exists(candidate)) return candidate;
  std::optional<std::string> path_value = platform::get_environment("PATH");
  if (!path_value) return std::string();
  for (const std::string& directory : platform::split_search_path(*path_value)) {
    candidate = join_search_entry(directory, bare_name);
    if (platform::file_exists(candidate)) return candidate;
  }
  return std::string();
}

// Copies a value line into its 80-byte field; a value that would not fit is refused
// rather than cut into the name of some other file.
void store_value(char* field, const char* value) {
  if (std::strlen(value) >= NAME_FIELD_BYTES) report_config_unusable(server_config().config_file_name);
  std::strcpy(field, value);
}

// The configuration file's text, from its name beside the program or else found along
// the search; the name found is left in config_file_name.
std::string read_config_file(const char* program_path) {
  ServerConfig& config = server_config();
  if (common::make_config_file_name(program_path, config.config_file_name)) {
    if (std::optional<std::string> text =
            platform::read_whole_file(config.config_file_name, platform::FileMode::read_text)) {
      return std::move(*text);
    }
  }
  // The bare name comes from the whole program path, also when the name beside the
  // program was too long to try.
  std::string full_name = common::config_name_beside(program_path);
  common::strip_directory(full_name.data());
  full_name.resize(std::strlen(full_name.c_str()));

  std::string found = search_config_file(full_name.c_str());
  if (found.empty()) report_config_unusable(full_name.c_str());
  if (found.size() >= NAME_FIELD_BYTES) report_config_unusable(found.c_str());
  std::strcpy(config.config_file_name, found.c_str());
  std::optional<std::string> text = platform::read_whole_file(config.config_file_name, platform::FileMode::read_text);
  if (!text) report_config_unusable(config.config_file_name);
  return std::move(*text);
}

}  // namespace

void load_program_config(const char* program_path) {
  ServerConfig& config = server_config();
  config.config_text = read_config_file(program_path);
  common::TextLines lines(config.config_text);

  char value[common::CONFIG_PIECE_CHARACTERS + 1];
  if (common::read_config_line(lines, value)) store_value(config.bbs_init_path, value);
  if (common::read_config_line(lines, value)) store_value(config.state_path_prefix, value);
  if (common::read_config_line(lines, value)) store_value(config.sam_directory, value);
  if (common::read_config_line(lines, value)) config.zip_page_size = common::low_16_bits(common::read_decimal(value));
}

}  // namespace server
