// Redraws only when the whole percentage changes, so a large file costs a hundred
// redraws on a terminal and one line in a log.
#include "samapi/import/progress.h"

#include "platform/console.h"

namespace samapi::import {

Progress::Progress(std::string label) : label_(std::move(label)), redrawn_(platform::console_is_terminal()) {}

void Progress::show(std::int64_t done, std::int64_t total) {
  if (!redrawn_ || total <= 0) return;
  int percent = static_cast<int>(done * 100 / total);
  if (percent > 99) percent = 99;
  if (percent == shown_) return;
  shown_ = percent;
  platform::console_printf("%s %3d %%\r", label_.c_str(), percent);
  platform::console_flush();
}

void Progress::finish() { platform::console_printf("%s 100 %%\n", label_.c_str()); }

}  // namespace samapi::import
