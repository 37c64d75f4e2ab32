// Standard output and standard error of a run. Everything a program shows goes through
// here, so that a test can capture it and the end of a run can flush it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

void console_write(std::string_view text);
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void error_write(std::string_view text);
void error_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void console_flush();

// Whether standard output is a terminal, where a line may be redrawn in place; never
// while a capture lives.
bool console_is_terminal();

// For in-process tests, and for a run that shows what it wrote only when it matters:
// while a capture lives, standard output and standard error are collected into it
// instead of being written.
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  // Ends the capture now and writes what it collected, in the order it was written, to
  // where it would have gone.
  void release();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;
  const std::string& output() const { return output_; }
  const std::string& errors() const { return errors_; }
  void clear() {
    output_.clear();
    errors_.clear();
    order_.clear();
  }

 private:
  friend void console_write(std::string_view);
  friend void error_write(std::string_view);
  std::string output_;
  std::string errors_;
  std::vector<std::pair<bool, std::size_t>> order_;  // (to standard error, length) per write
  ConsoleCapture* previous_;
  bool released_ = false;
};

}  // namespace platform
