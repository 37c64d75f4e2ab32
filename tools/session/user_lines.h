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

// Cuts the incoming bytes into lines. A CR, an LF and a CR LF each end one line; bytes
// outside printable ASCII (controls, tabs, telnet's 8-bit bytes) are dropped before
// they can reach the server's command line.
class LineAssembler {
 public:
  // Appends each line completed by bytes, without its line end, to lines.
  void feed(std::string_view bytes, std::vector<std::string>& lines);

 private:
  std::string current_;
  bool after_cr_ = false;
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
