// The end of a run: output flushed, then the exit code given (or a test's handler called).
#include "platform/run_end.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "platform/console.h"

namespace platform {

namespace {

RunEndHandler run_end_handler = nullptr;

}  // namespace

void end_run(int exit_code) {
  console_flush();
  if (run_end_handler != nullptr) {
    run_end_handler(exit_code);
    // A handler must not return; one that does has broken the contract of end_run.
    std::abort();
  }
  // The files a run writes are stdio streams, flushed here as exit would flush them;
  // the destructors exit would run after that only free memory and close handles,
  // which the end of the process does at once, and cost a turn several percent.
  std::fflush(nullptr);
  _exit(exit_code);
}

void run_main(int argc, char** argv, int (*work)(int argc, char** argv), const char* program, int exit_code) {
  int code = exit_code;
  try {
    code = work(argc, argv);
  } catch (...) {
    end_run_after_exception(program, exit_code);
  }
  end_run(code);
}

void end_run_after_exception(const char* program, int exit_code) {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    error_printf("%s: out of memory\n", program);
  } catch (const std::exception& failure) {
    error_printf("%s: %s\n", program, failure.what());
  } catch (...) {
    error_printf("%s: unexpected failure\n", program);
  }
  end_run(exit_code);
}

void set_run_end_handler(RunEndHandler handler) { run_end_handler = handler; }

}  // namespace platform
