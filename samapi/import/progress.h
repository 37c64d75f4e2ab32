// The progress of a long step on standard output. On a terminal, one line rewritten in
// place with a carriage return while the percentage changes, ended with a line feed at
// 100; elsewhere (a log, a pipe) only the finished step's line.
#pragma once

#include <cstdint>
#include <string>

namespace samapi::import {

class Progress {
 public:
  explicit Progress(std::string label);
  // done of total bytes; a total that is unknown or 0 shows nothing until finish().
  void show(std::int64_t done, std::int64_t total);
  void finish();

 private:
  std::string label_;
  bool redrawn_;
  int shown_ = -1;
};

}  // namespace samapi::import
