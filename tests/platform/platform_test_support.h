// Guards for the platform tests: an environment variable or the current directory set
// for one test and restored after it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/dos_path.h"

namespace platform_test {

class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value) setenv(name_.c_str(), value->c_str(), 1);
    else unsetenv(name_.c_str());
  }
  ~ScopedEnvironment() {
    if (old_) setenv(name_.c_str(), old_->c_str(), 1);
    else unsetenv(name_.c_str());
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

class ScopedDirectory {
 public:
  explicit ScopedDirectory(const std::string& directory) : old_(platform::current_directory()) {
    if (chdir(directory.c_str()) != 0) throw std::runtime_error("chdir failed: " + directory);
  }
  ~ScopedDirectory() {
    if (chdir(old_.c_str()) != 0) std::abort();
  }
  ScopedDirectory(const ScopedDirectory&) = delete;
  ScopedDirectory& operator=(const ScopedDirectory&) = delete;

 private:
  std::string old_;
};

}  // namespace platform_test
