// Repeated Content-Length fields, or one holding a list, are taken when every value is
// the same number (RFC 9112 section 6.3 allows it); names match without regard to case.
#include "lookupd/message_framing.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace lookupd {

namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The items of a comma-separated field value, blanks around each taken away; an empty
// value is one empty item.
std::vector<std::string> list_items(const std::string& value) {
  std::vector<std::string> items;
  std::istringstream in(value);
  for (std::string item; std::getline(in, item, ',');) items.push_back(trimmed(item));
  if (items.empty()) items.emplace_back();
  return items;
}

Answer refused(int status, const std::string& why) { return Answer{status, TEXT_TYPE, why + "\n"}; }

}  // namespace

std::optional<Answer> framing_refusal(const HeaderFields& fields) {
  std::vector<std::string> lengths, codings;
  bool has_length = false, has_coding = false;
  for (const auto& [name, value] : fields) {
    const std::string field = lower(name);
    if (field == "content-length") {
      has_length = true;
      for (const std::string& item : list_items(value)) lengths.push_back(item);
    } else if (field == "transfer-encoding") {
      has_coding = true;
      for (const std::string& item : list_items(value)) codings.push_back(lower(item));
    }
  }
  if (has_length && has_coding) return refused(400, "Content-Length and Transfer-Encoding together");
  if (has_coding) {
    if (codings.empty() || codings.back() != "chunked") return refused(400, "chunked must be the last transfer coding");
    if (codings.size() > 1) return refused(501, "only the chunked transfer coding is taken");
  }
  for (const std::string& length : lengths) {
    if (length.empty() || length.find_first_not_of("0123456789") != std::string::npos)
      return refused(400, "Content-Length is not a number");
    if (length != lengths.front()) return refused(400, "Content-Length fields differ");
  }
  return std::nullopt;
}

std::optional<std::string> target_refusal(std::string_view target, std::size_t max_bytes) {
  if (target.size() > max_bytes) return std::string("request target too long\n");
  const std::size_t query = target.find('?');
  if (query == std::string_view::npos) return std::nullopt;
  if (static_cast<std::size_t>(std::count(target.begin() + static_cast<std::ptrdiff_t>(query), target.end(), '&')) >=
      TARGET_PARAMETERS)
    return "request target has more than " + std::to_string(TARGET_PARAMETERS) + " parameters\n";
  return std::nullopt;
}

std::string uri_too_long_bytes(const std::string& body) {
  return std::string("HTTP/1.1 414 URI Too Long\r\nConnection: close\r\nContent-Type: ") + TEXT_TYPE +
         "\r\nX-Content-Type-Options: nosniff\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace lookupd
