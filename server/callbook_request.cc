// Presence-tested requests to the callbook interface and the record count.
#include "server/callbook_request.h"

#include "server/run_failure.h"

namespace server {

std::uint8_t callbook_request(const common::SamapiRequest& request, std::uint8_t* reply, std::size_t reply_size) {
  require_samapi();
  return samapi::samapi_call(request, reply, reply_size);
}

std::uint8_t callbook_request_or_fail(const common::SamapiRequest& request, std::uint8_t* reply,
                                      std::size_t reply_size) {
  std::uint8_t status = callbook_request(request, reply, reply_size);
  if (status >= 2) report_samapi_failure(status);
  return status;
}

std::int32_t record_count() {
  std::uint8_t reply[common::SAMAPI_SHORT_REPLY_SIZE];
  callbook_request(common::make_record_count_request(), reply, sizeof reply);
  return common::decode_reply_count(reply);
}

}  // namespace server
