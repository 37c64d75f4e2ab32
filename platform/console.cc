// Standard output and standard error of a run, with in-process capture for tests.
#include "platform/console.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>

namespace platform {

namespace {

// The innermost live capture, or nullptr when output goes to the real streams.
ConsoleCapture* active_capture = nullptr;

std::string format_arguments(const char* format, std::va_list arguments) {
  char small[512];
  std::va_list copy;
  va_copy(copy, arguments);
  int length = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (length < 0) return std::string();
  if (static_cast<std::size_t>(length) < sizeof small) return std::string(small, static_cast<std::size_t>(length));
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, arguments);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

}  // namespace

ConsoleCapture::ConsoleCapture() : previous_(active_capture) { active_capture = this; }

ConsoleCapture::~ConsoleCapture() {
  if (!released_) active_capture = previous_;
}

void ConsoleCapture::release() {
  if (released_) return;
  released_ = true;
  active_capture = previous_;
  std::size_t output_at = 0, errors_at = 0;
  for (const auto& [to_errors, length] : order_) {
    if (to_errors) {
      error_write(std::string_view(errors_).substr(errors_at, length));
      errors_at += length;
    } else {
      console_write(std::string_view(output_).substr(output_at, length));
      output_at += length;
    }
  }
}

void console_write(std::string_view text) {
  if (active_capture != nullptr) {
    active_capture->output_.append(text);
    active_capture->order_.emplace_back(false, text.size());
    return;
  }
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
}

bool console_is_terminal() { return active_capture == nullptr && isatty(STDOUT_FILENO) == 1; }

void error_write(std::string_view text) {
  if (active_capture != nullptr) {
    active_capture->errors_.append(text);
    active_capture->order_.emplace_back(true, text.size());
    return;
  }
  // Standard output is buffered and standard error is not: flushing first keeps the
  // two in the order they were written when both go to one terminal.
  std::fflush(stdout);
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stderr);
}

void console_printf(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::string text = format_arguments(format, arguments);
  va_end(arguments);
  console_write(text);
}

void error_printf(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::string text = format_arguments(format, arguments);
  va_end(arguments);
  error_write(text);
}

void console_flush() {
  std::fflush(stdout);
  std::fflush(stderr);
}

}  // namespace platform
