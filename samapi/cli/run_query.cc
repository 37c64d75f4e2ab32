// samapi query: one request to the callbook under $SAMAPI's id, through the multiplex
// call the suite's programs use, and the decoded reply. Exit code 0 when found, 1 when
// not (said in words for a callsign; a name find prints the nearest entry), 2 for a
// usage error or a failure.
#include <cstring>

#include "common/decimal.h"
#include "platform/console.h"
#include "samapi/cli/id_option.h"
#include "samapi/cli/record_printout.h"
#include "samapi/commands.h"
#include "samapi/multiplex/samapi_client.h"

namespace samapi {

namespace {

constexpr const char* QUERY_USAGE = "usage: samapi query CALLSIGN | --record N | --name LAST [FIRST] | --zip 12345\n";

bool is_number(const std::string& text) {
  return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos;
}

std::optional<common::SamapiRequest> request_for(const Arguments& args) {
  if (args.size() == 1 && !args[0].empty() && args[0].rfind("--", 0) != 0) {
    return common::make_find_call_request(args[0].c_str());
  }
  if (args.size() == 2 && args[0] == "--record" && is_number(args[1])) {
    return common::make_get_record_request(common::SELECTOR_BREVIX_RECORD, common::read_decimal(args[1]));
  }
  if ((args.size() == 2 || args.size() == 3) && args[0] == "--name") {
    if (args.size() == 2) return common::make_find_name_request(common::SELECTOR_LAST_NAME, args[1].c_str(), "");
    return common::make_find_name_request(common::SELECTOR_LAST_AND_FIRST_NAME, args[1].c_str(), args[2].c_str());
  }
  if (args.size() == 2 && args[0] == "--zip") return common::make_zip_lookup_request(args[1].c_str());
  return std::nullopt;
}

int exit_code_for(std::uint8_t status) {
  if (status == 0) return EXIT_DONE;
  if (status == 1) return EXIT_NOT_FOUND;
  return EXIT_FAILURE_OR_USAGE;
}

}  // namespace

int run_query(const Arguments& args) {
  const std::optional<common::SamapiRequest> request = request_for(args);
  if (!request) {
    platform::error_write(QUERY_USAGE);
    return EXIT_FAILURE_OR_USAGE;
  }
  if (!samapi::samapi_present()) {
    platform::error_printf("samapi: no callbook answers under id %u\n", samapi::samapi_multiplex_id());
    return EXIT_FAILURE_OR_USAGE;
  }
  std::uint8_t reply[common::SAMAPI_RECORD_REPLY_SIZE] = {};
  if (request->bytes[common::REQUEST_CODE_OFFSET] == common::SAMAPI_ZIP_LOOKUP) {
    const std::uint8_t status = samapi::samapi_call(*request, reply, common::SAMAPI_ZIP_REPLY_SIZE);
    print_status(status);
    if (status == 0) {
      char text[32] = {};
      std::memcpy(text, reply + common::REPLY_DATA_OFFSET, sizeof text - 1);
      platform::console_printf("zip information: %s\n", text);
    }
    return exit_code_for(status);
  }
  const std::uint8_t status = samapi::samapi_call(*request, reply, sizeof reply);
  print_status(status);
  const bool carries_entry =
      status == 0 || (status == 1 && request->bytes[common::REQUEST_CODE_OFFSET] == common::SAMAPI_FIND_NAME);
  if (carries_entry) print_record(common::decode_reply_record(reply));
  if (status == 1 && request->bytes[common::REQUEST_CODE_OFFSET] == common::SAMAPI_FIND_CALL) {
    platform::console_printf("%s is not in the callbook\n", args[0].c_str());
  }
  return exit_code_for(status);
}

}  // namespace samapi
