// Line ends in and out, and the bytes a user's line may hold.
#include "tools/session/user_lines.h"

namespace session {

namespace {

bool is_printable(char c) { return c >= ' ' && c <= '~'; }

// Telnet's command bytes (RFC 854), as they follow IAC.
constexpr unsigned char IAC = 255;
constexpr unsigned char SB = 250;
constexpr unsigned char SE = 240;
constexpr unsigned char WILL = 251;  // WILL, WONT, DO and DONT each take an option byte
constexpr unsigned char DONT = 254;

}  // namespace

void LineAssembler::feed(std::string_view bytes, std::vector<std::string>& lines) {
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (telnet_) {
      case Telnet::data:
        if (byte == IAC) telnet_ = Telnet::command;
        else take_data(c, lines);
        break;
      case Telnet::command:
        telnet_ = Telnet::data;
        if (byte == SB) telnet_ = Telnet::subnegotiation;
        else if (byte >= WILL && byte <= DONT) telnet_ = Telnet::option;
        else if (byte == IAC || byte < SE) take_data(c, lines);
        break;
      case Telnet::option: telnet_ = Telnet::data; break;
      case Telnet::subnegotiation:
        if (byte == IAC) telnet_ = Telnet::subnegotiation_command;
        break;
      case Telnet::subnegotiation_command: telnet_ = byte == SE ? Telnet::data : Telnet::subnegotiation; break;
    }
  }
}

void LineAssembler::take_data(char c, std::vector<std::string>& lines) {
  if (c == '\n' && after_cr_) {
    after_cr_ = false;
    return;
  }
  after_cr_ = c == '\r';
  if (c == '\r' || c == '\n') {
    lines.push_back(current_);
    current_.clear();
  } else if (is_printable(c) && current_.size() < LONGEST_USER_LINE) {
    current_ += c;
  }
}

std::string LineEndTranslator::translate(std::string_view output) {
  std::string translated;
  translated.reserve(output.size() + output.size() / 8);
  for (char c : output) {
    if (c == '\n' && after_cr_) {
      after_cr_ = false;
      continue;
    }
    after_cr_ = c == '\r';
    if (c == '\r' || c == '\n') translated += line_end_;
    else translated += c;
  }
  return translated;
}

}  // namespace session
