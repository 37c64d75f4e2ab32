// Tests of the console: capture, nesting, release of what was held, and the real streams.
#include "platform/console.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using platform::ConsoleCapture;

// Writes through the console functions and checks where the text ends up: in the innermost active
// ConsoleCapture, or on the real standard streams when there is none. Captures nest in the order
// of their construction, and output and errors stay apart throughout.
TEST(Console, CaptureCollectsOutputAndErrorsApart) {
  ConsoleCapture capture;
  platform::console_write("hello ");
  platform::console_printf("%s %03d\n", "world", 7);
  platform::error_write("oops");
  platform::error_printf(" %c%d\n", 'x', 42);
  EXPECT_EQ(capture.output(), "hello world 007\n");
  EXPECT_EQ(capture.errors(), "oops x42\n");
  capture.clear();
  EXPECT_EQ(capture.output(), "");
  EXPECT_EQ(capture.errors(), "");
}

TEST(Console, PrintfOfLongText) {
  ConsoleCapture capture;
  // Long enough that formatting through a short fixed buffer would cut the text and lose the
  // closing bracket.
  const std::string long_text(5000, 'L');
  platform::console_printf("[%s]", long_text.c_str());
  EXPECT_EQ(capture.output(), "[" + long_text + "]");
}

TEST(Console, InnermostCaptureWins) {
  ConsoleCapture outer;
  platform::console_write("a");
  {
    ConsoleCapture inner;
    platform::console_write("b");
    platform::error_write("e");
    EXPECT_EQ(inner.output(), "b");
    EXPECT_EQ(inner.errors(), "e");
  }
  platform::console_write("c");
  // The inner capture ended without release(), so its "b" and "e" are dropped and not handed
  // outward.
  EXPECT_EQ(outer.output(), "ac");
  EXPECT_EQ(outer.errors(), "");
}

TEST(Console, AReleasedCaptureHandsOnWhatItHeldAndStopsCapturing) {
  ConsoleCapture outer;
  // The optional lets the test destroy this capture at a chosen point while the outer one lives
  // on.
  std::optional<ConsoleCapture> held;
  held.emplace();
  platform::console_write("one ");
  platform::error_write("e1 ");
  platform::console_write("two ");
  held->release();
  // The released capture still exists here, yet new text passes it by and follows the handed-on
  // text in the outer capture.
  platform::error_write("e2");
  platform::console_write("three");
  held.reset();
  platform::console_write(".");
  EXPECT_EQ(outer.output(), "one two three.");
  EXPECT_EQ(outer.errors(), "e1 e2");
}

TEST(Console, WithoutCaptureWritesStandardOutputAndError) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  platform::console_write("to stdout\n");
  platform::error_printf("to %s\n", "stderr");
  platform::console_flush();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "to stdout\n");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "to stderr\n");
}

}  // namespace
