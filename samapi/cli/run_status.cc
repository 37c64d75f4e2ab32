// samapi status: one line per loaded callbook with its id, directory, version stamp,
// record count (asked of the callbook through the multiplex call) and whether the zip
// index in its directory belongs to the release, as the lookup server would judge it.
#include <optional>
#include <string>

#include "common/samapi_client.h"
#include "common/version_stamp.h"
#include "platform/console.h"
#include "samapi/multiplex/multiplex.h"
#include "samapi/cli/id_option.h"
#include "samapi/commands.h"
#include "samapi/engine/registry.h"
#include "samapi/import/zip_index_state.h"
#include "samapi/refresh/refresh_outcome.h"

namespace samapi {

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
    if (!samapi::multiplex_presence(id)) {
      platform::console_printf("%u %s does not open\n", id, directory.c_str());
      refresh::print_refresh_outcome(directory);
      continue;
    }
    const common::SamapiRequest request = common::make_record_count_request();
    std::uint8_t reply[common::SAMAPI_SHORT_REPLY_SIZE] = {};
    samapi::multiplex_request(id, request.bytes.data(), request.bytes.size(), reply, sizeof reply);
    const std::optional<std::string> stamp = common::read_stamp_line(directory + "/samdb1.dat");
    platform::console_printf("%u %s %s %d records, %s\n", id, directory.c_str(),
                             common::without_line_end(stamp.value_or("")).c_str(),
                             static_cast<int>(common::decode_reply_count(reply)),
                             import::zip_index_state(directory, stamp));
    refresh::print_refresh_outcome(directory);
  }
  return EXIT_DONE;
}

}  // namespace samapi
