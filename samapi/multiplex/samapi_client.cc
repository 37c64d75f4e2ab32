// The multiplex call of the callbook interface client.
#include "samapi/multiplex/samapi_client.h"

#include <cstring>
#include <optional>

#include "common/decimal.h"
#include "platform/environment.h"
#include "samapi/multiplex/multiplex.h"

namespace samapi {

std::uint16_t samapi_multiplex_id() {
  auto value = platform::get_environment("SAMAPI");
  if (!value) return common::SAMAPI_DEFAULT_ID;
  std::int32_t id = common::read_decimal(*value);
  if (common::is_multiplex_id(id)) return static_cast<std::uint16_t>(id);
  return common::SAMAPI_DEFAULT_ID;
}

namespace {

// As on DOS, the id found for the presence test is the one the requests after it are
// sent under, so a walk of the whole callbook does not read the environment per record.
std::optional<std::uint16_t>& request_id() {
  static std::optional<std::uint16_t> id;
  return id;
}

}  // namespace

bool samapi_present() {
  request_id() = samapi_multiplex_id();
  return multiplex_presence(*request_id());
}

std::uint8_t samapi_call(const common::SamapiRequest& request, std::uint8_t* reply, std::size_t reply_size) {
  std::memset(reply, 0, reply_size);
  if (!request_id()) request_id() = samapi_multiplex_id();
  multiplex_request(*request_id(), request.bytes.data(), request.bytes.size(), reply, reply_size);
  return reply[0];
}

}  // namespace samapi
