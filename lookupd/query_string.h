// The parameters of a request: a query string or a form body, "name=value" pairs
// separated by "&" or by ";" (as DX-cluster software sends them to QRZ-style
// services), percent-escapes and "+" decoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lookupd {

class QueryParameters {
 public:
  // nullopt when an escape is malformed or a decoded name or value is not UTF-8.
  static std::optional<QueryParameters> parse(std::string_view text);

  // The first value given for name (names compare without regard to case), or nullopt.
  std::optional<std::string> get(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& pairs() const { return pairs_; }

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
};

bool valid_utf8(std::string_view text);

// A percent-escaped text ("+" a blank) decoded; nullopt as for parse.
std::optional<std::string> decode_component(std::string_view text);

}  // namespace lookupd
