// The lines a user types into a telnet client or a node, cut out of the bytes as reads
// deliver them: shared by brevix-session and brevix-lookupd's line service, so that
// both take a line the same way whatever client sent it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// The longest line brevix-session takes from the user.
constexpr std::size_t LONGEST_USER_LINE = 255;

// Cuts the incoming bytes into lines. A CR, an LF and a CR LF each end one line. A
// telnet client's commands are taken out whole, also when a read splits one: IAC IAC
// (a 0xFF byte), IAC SB ... IAC SE, IAC WILL, WONT, DO or DONT with its option byte,
// and IAC with any other command byte; their option and parameter bytes would
// otherwise be read as the user's (NAWS's width 80 as "P", a height 13 as a CR, WILL
// NEW-ENVIRON as "'"). An IAC before a byte that is no command stands alone. What is
// left outside printable ASCII (controls, tabs, 8-bit bytes) is dropped before it can
// reach a command line.
class LineAssembler {
 public:
  // A line keeps its first longest bytes; the rest up to the line end is dropped.
  explicit LineAssembler(std::size_t longest = LONGEST_USER_LINE) : longest_(longest) {}

  // Appends each line completed by bytes, without its line end, to lines.
  void feed(std::string_view bytes, std::vector<std::string>& lines);

  // The line begun and not yet ended, as far as it is kept.
  const std::string& unfinished() const { return current_; }
  // Whether that line has lost bytes past the longest.
  bool unfinished_too_long() const { return too_long_; }

 private:
  enum class Telnet { data, command, option, subnegotiation, subnegotiation_command };

  void take_data(char c, std::vector<std::string>& lines);

  std::size_t longest_;
  std::string current_;
  bool too_long_ = false;
  bool after_cr_ = false;
  Telnet telnet_ = Telnet::data;
};

}  // namespace common
