// Telnet's commands taken out of a byte stream, and line ends and unprintable bytes
// sorted from the user's text.
#include "common/line_assembler.h"

namespace common {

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
    too_long_ = false;
  } else if (is_printable(c)) {
    if (current_.size() < longest_) current_ += c;
    else too_long_ = true;
  }
}

}  // namespace common
