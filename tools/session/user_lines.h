// The user's side of the stream as a node gives it: lines that end in CR, LF or CR LF
// coming in, and the server's output going out with the line end that the node wants.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace session {

// The longest line taken from the user; the rest up to the line end is dropped.
constexpr std::size_t LONGEST_USER_LINE = 255;

// Cuts the incoming bytes into lines. A CR, an LF and a CR LF each end one line. A
// telnet client's commands are taken out whole, also when a read splits one: IAC IAC
// (a 0xFF byte), IAC SB ... IAC SE, IAC WILL, WONT, DO or DONT with its option byte,
// and IAC with any other command byte; their option and parameter bytes would
// otherwise be read as the user's (NAWS's width 80 as "P", a height 13 as a CR). An
// IAC before a byte that is no command stands alone. What is left outside printable
// ASCII (controls, tabs, 8-bit bytes) is dropped before it can reach the server's
// command line.
class LineAssembler {
 public:
  // Appends each line completed by bytes, without its line end, to lines.
  void feed(std::string_view bytes, std::vector<std::string>& lines);

 private:
  enum class Telnet { data, command, option, subnegotiation, subnegotiation_command };

  void take_data(char c, std::vector<std::string>& lines);

  std::string current_;
  bool after_cr_ = false;
  Telnet telnet_ = Telnet::data;
};

// Gives every line end of the server's output (LF, CR LF or a lone CR) as line_end,
// also where a CR LF pair is split between two pieces of output.
class LineEndTranslator {
 public:
  explicit LineEndTranslator(std::string line_end) : line_end_(std::move(line_end)) {}
  std::string translate(std::string_view output);

 private:
  std::string line_end_;
  bool after_cr_ = false;
};

}  // namespace session
