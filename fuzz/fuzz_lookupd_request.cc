// Fuzz target: brevix-lookupd's handling of a request, from its target and form body
// (query strings with "&" and ";", escapes, callsigns, search patterns, logins) to the
// answer, over the fixture callbook. Every answer must be well-formed in its own type:
// XML that parses, JSON that parses.
#include <tinyxml2.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz/server_installation.h"
#include "lookupd/router.h"

// Input: one byte choosing the method, then the target, a line feed and the body.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static lookupd::ReleaseHolder* releases = [] {
    fuzz::ensure_fixture_callbook();
    return new lookupd::ReleaseHolder(1);  // one answer at a time, as a fuzz run asks
  }();
  static lookupd::SessionKeys sessions(std::chrono::seconds(60), {});
  static lookupd::Router router(*releases, sessions, 20);
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = text.find('\n');
  lookupd::Request request{data[0] % 2 ? "POST" : "GET", "/" + text.substr(0, split),
                           split == std::string::npos ? "" : text.substr(split + 1), "127.0.0.1"};
  const lookupd::Answer answer = router.answer(request);
  if (answer.status < 200 || answer.status > 599) std::abort();
  if (answer.content_type == lookupd::XML_TYPE) {
    tinyxml2::XMLDocument document;
    if (document.Parse(answer.body.c_str(), answer.body.size()) != tinyxml2::XML_SUCCESS) std::abort();
  } else if (answer.content_type == lookupd::JSON_TYPE) {
    if (!nlohmann::json::accept(answer.body)) std::abort();
  }
  return 0;
}
