// Packing the generated files into zip archives as the FCC and ISED publish them.
// Members carry a fixed date, so the same seed gives the same archive bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace samapi::generate {

struct ZipMember {
  std::string name;       // the name inside the archive
  std::string host_path;  // the file to pack, or empty to pack bytes
  std::string bytes;
};

// Writes the archive at host_path, replacing it. Returns 1, or 0 with error set.
int write_zip_archive(const std::string& host_path, const std::vector<ZipMember>& members, std::int32_t member_day,
                      std::string& error);

}  // namespace samapi::generate
