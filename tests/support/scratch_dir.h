// A scratch directory for one test: created empty under the system's temporary
// directory and removed with everything in it when the test ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string at(std::string_view relative) const;

  // Writes a file (creating parent directories); bytes are written unchanged.
  void write(std::string_view relative, std::string_view bytes) const;
  void write_bytes(std::string_view relative, const std::vector<std::uint8_t>& bytes) const;
  void make_dir(std::string_view relative) const;
  // The whole file, or an empty string when it does not exist.
  std::string read(std::string_view relative) const;
  bool exists(std::string_view relative) const;

 private:
  std::string path_;
};

}  // namespace test_support
