// Reading the user's lines with poll, so that an abandoned session ends on time.
#include "tools/session/user_connection.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/console.h"

namespace session {

UserConnection::UserConnection(std::string line_end, std::chrono::seconds idle,
                               std::chrono::steady_clock::time_point session_end)
    : translator_(std::move(line_end)), idle_(idle), session_end_(session_end) {}

Wait UserConnection::next_line(std::string& line) {
  const auto idle_end = std::chrono::steady_clock::now() + idle_;
  while (lines_.empty()) {
    if (input_ended_) return Wait::gone;
    const auto now = std::chrono::steady_clock::now();
    if (now >= session_end_) return Wait::session_over;
    if (now >= idle_end) return Wait::idle;
    const auto until = session_end_ < idle_end ? session_end_ : idle_end;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&input, 1, static_cast<int>(left > 60000 ? 60000 : left));
    if (ready < 0 && errno != EINTR) return Wait::gone;
    if (ready <= 0) continue;
    char buffer[1024];
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      input_ended_ = true;
      continue;
    }
    std::vector<std::string> completed;
    assembler_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), completed);
    for (std::string& completed_line : completed) lines_.push_back(std::move(completed_line));
  }
  line = std::move(lines_.front());
  lines_.pop_front();
  return Wait::line;
}

void UserConnection::send(std::string_view text) {
  platform::console_write(translator_.translate(text));
  platform::console_flush();
}

}  // namespace session
