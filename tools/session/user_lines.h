// The user's side of the stream as a node gives it: lines that end in CR, LF or CR LF
// coming in (cut by common/line_assembler.h), and the server's output going out with
// the line end that the node wants.
#pragma once

#include <string>
#include <string_view>

namespace session {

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
