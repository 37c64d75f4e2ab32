// The user's connection as the node hands it over: standard input and output, a
// socket under inetd or a systemd socket, a pipe or terminal under URONode and ax25d.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "common/line_assembler.h"
#include "tools/session/user_lines.h"

namespace session {

enum class Wait { line, idle, session_over, gone };

class UserConnection {
 public:
  UserConnection(std::string line_end, std::chrono::seconds idle, std::chrono::steady_clock::time_point session_end);

  // Waits for the user's next line: Wait::line with it in line, or why none came (no
  // input for the idle time, the session's time is up, the user went away).
  Wait next_line(std::string& line);

  // Sends text at once, with its line ends made the node's. A user who has gone is
  // noticed by the next wait.
  void send(std::string_view text);

 private:
  common::LineAssembler assembler_;
  LineEndTranslator translator_;
  std::deque<std::string> lines_;
  std::chrono::seconds idle_;
  std::chrono::steady_clock::time_point session_end_;
  bool input_ended_ = false;
};

}  // namespace session
