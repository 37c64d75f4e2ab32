// The one way a run ends: its output flushed, its exit code given. Nothing else in the
// suite calls exit.
#pragma once

namespace platform {

[[noreturn]] void end_run(int exit_code);

// Ends a run whose work threw, from the catch block of main, so that no exception leaves
// a program (an uncaught one aborts it with no word of why): "PROGRAM: out of memory",
// or the exception's own text, on the error stream, then end_run(exit_code).
[[noreturn]] void end_run_after_exception(const char* program, int exit_code);

// The whole of a program's main: ends the run with the exit code that work returns, or
// through end_run_after_exception(program, exit_code) when work throws. work may also
// end the run itself.
[[noreturn]] void run_main(int argc, char** argv, int (*work)(int argc, char** argv), const char* program,
                           int exit_code);

// For in-process tests: a handler that takes the place of process exit. It must not
// return (a test throws from it). Passing nullptr restores the normal end.
using RunEndHandler = void (*)(int exit_code);
void set_run_end_handler(RunEndHandler handler);

}  // namespace platform
