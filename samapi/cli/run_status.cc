// samapi status: one line per loaded callbook with its id, directory, version stamp and
// record count, asked of the callbook through the multiplex call.
#include <memory>

#include "common/le_bytes.h"
#include "common/samapi_client.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/multiplex.h"
#include "samapi/cli/id_option.h"
#include "samapi/commands.h"
#include "samapi/engine/registry.h"

namespace samapi {

namespace {

// The first line of samdb1.dat as the lookup server reads it, without its line end.
std::string version_stamp_of(const std::string& directory) {
  std::unique_ptr<platform::DosFile> file =
      platform::DosFile::open(directory + "/samdb1.dat", platform::FileMode::read_binary);
  char line[20] = {};
  if (!file || !file->read_line(line, sizeof line)) return "";
  std::string stamp = line;
  while (!stamp.empty() && (stamp.back() == '\n' || stamp.back() == '\r')) stamp.pop_back();
  return stamp;
}

}  // namespace

int run_status(const Arguments& args) {
  if (!args.empty()) {
    platform::error_write("usage: samapi status\n");
    return EXIT_FAILURE_OR_USAGE;
  }
  const std::map<std::uint16_t, std::string> entries = read_registry();
  if (entries.empty()) {
    platform::console_write("no callbook loaded\n");
    return EXIT_DONE;
  }
  for (const auto& [id, directory] : entries) {
    if (!platform::multiplex_presence(id)) {
      platform::console_printf("%u %s does not open\n", id, directory.c_str());
      continue;
    }
    const common::SamapiRequest request = common::make_record_count_request();
    std::uint8_t reply[common::SAMAPI_SHORT_REPLY_SIZE] = {};
    platform::multiplex_request(id, request.bytes.data(), request.bytes.size(), reply, sizeof reply);
    platform::console_printf("%u %s %s %d records\n", id, directory.c_str(), version_stamp_of(directory).c_str(),
                             static_cast<int>(common::load_i32(reply + 4)));
  }
  return EXIT_DONE;
}

}  // namespace samapi
