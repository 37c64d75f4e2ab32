// The reserve, the new-handler that releases it, and the terminate handler that speaks
// for a run out of memory.
#include "platform/memory_reserve.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "platform/console.h"
#include "platform/run_end.h"

namespace platform {

namespace {

// Enough for the exception object, the stdio buffer of the report and what unwinding
// needs on the way to the catch.
constexpr std::size_t RESERVE_BYTES = 64 * 1024;

void* reserve = nullptr;
bool allocation_failed = false;
const char* report_text = "";
int report_exit_code = 1;

void release_reserve_or_fail() {
  allocation_failed = true;
  if (reserve != nullptr) {
    std::free(reserve);
    reserve = nullptr;
    return;  // the allocation is tried again
  }
  throw std::bad_alloc();
}

// Reached when the run-time cannot allocate the exception of a failed allocation (it
// calls std::terminate then), or an exception leaves where none may. Only the first
// comes after a failed allocation; every other cause aborts as before.
[[noreturn]] void terminate_for_want_of_memory() {
  if (!allocation_failed) std::abort();
  std::fflush(stdout);
  // write(2) itself allocates nothing.
  const std::size_t length = std::strlen(report_text);
  std::size_t written = 0;
  while (written < length) {
    ssize_t n = write(STDOUT_FILENO, report_text + written, length - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  _exit(report_exit_code);
}

}  // namespace

void keep_memory_for_reports(const char* text, int exit_code) {
  report_text = text;
  report_exit_code = exit_code;
  reserve = std::malloc(RESERVE_BYTES);
  std::set_new_handler(release_reserve_or_fail);
  std::set_terminate(terminate_for_want_of_memory);
}

void end_run_out_of_memory() {
  console_write(report_text);
  end_run(report_exit_code);
}

}  // namespace platform
