// callook has no error text, so its clients are told what they are told while the
// callbook is replaced: UPDATING, come back later; the session protocols put the text
// where their clients show a session error.
#include "lookupd/rate_refusal.h"

#include <optional>

#include "lookupd/api_format.h"
#include "lookupd/callook_format.h"
#include "lookupd/hamqth_format.h"
#include "lookupd/qrz_format.h"
#include "lookupd/rate_limit.h"

namespace lookupd {

Answer rate_refusal(const std::string& target) {
  const std::string path = target.substr(0, target.find('?'));
  const std::string wait = "try again in " + std::to_string(RateLimit::RETRY_SECONDS) + " second";
  Answer answer;
  if (path == "/xml.php") answer = hamqth_error(429, "Too many lookups: " + wait);
  else if (path.starts_with("/xml/")) answer = qrz_answer(429, std::nullopt, "", "Too many lookups: " + wait);
  else if (path.starts_with("/api/")) answer = api_error(429, "too many lookups: " + wait);
  else if (path.ends_with("/json")) answer = callook_json(CallookStatus::updating, std::nullopt);
  else if (path.ends_with("/xml")) answer = callook_xml(CallookStatus::updating, std::nullopt);
  else answer = Answer{429, TEXT_TYPE, "too many lookups: " + wait + "\n"};
  answer.status = 429;
  answer.retry_after = RateLimit::RETRY_SECONDS;
  return answer;
}

}  // namespace lookupd
