// The download record: what is written reads back the same, a validator too long to
// send back is forgotten, and a line the writer could not have written is passed over.
#include "samapi/refresh/download_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/scratch_dir.h"

namespace {

using samapi::refresh::CacheEntry;
using samapi::refresh::DownloadCache;

DownloadCache read_back(const test_support::ScratchDir& dir) {
  DownloadCache cache;
  std::string problem;
  EXPECT_TRUE(samapi::refresh::read_download_cache(dir.path(), cache, problem)) << problem;
  return cache;
}

TEST(DownloadCache, ReadsBackWhatWasWritten) {
  test_support::ScratchDir dir;
  const DownloadCache written = {
      {"l_amat.zip", {"https://h/l_amat.zip", "\"5e1f-63a\"", "Sun, 14 Dec 2025 10:00:00 GMT", 190606, 20251214}},
      {"amateur_delim.zip", {"https://h/a.zip", "", "", 0, 0}},
  };
  ASSERT_TRUE(samapi::refresh::write_download_cache(dir.path(), written));
  EXPECT_EQ(read_back(dir), written);
}

TEST(DownloadCache, ForgetsLongValidatorsAndPassesOverLinesItCannotUse) {
  const std::string etag = "\"" + std::string(samapi::refresh::LONGEST_VALIDATOR - 2, 'e') + "\"";
  const std::string date = "Sun, 14 Dec 2025 10:00:00 GMT";
  const struct {
    std::string line;
    DownloadCache read;
  } cases[] = {
      {"a.zip\tu\t" + etag + "\t" + date + "\t5\t20251214\n", {{"a.zip", {"u", etag, date, 5, 20251214}}}},
      {"a.zip\tu\t" + etag + "e\t" + date + std::string(1024, ' ') + "\t5\t0\n", {{"a.zip", {"u", "", "", 5, 0}}}},
      {"a.zip\tu\t\t\t5\n", {}},
      {"a.zip\tu\t\t\t-5\t0\n", {}},
      {"a.zip\tu\t\t\t5\t2147483648\n", {}},
      {"\tu\t\t\t5\t0\n", {}},
      {"a.zip\tu\r\t\t\t5\t0\n", {}},
  };
  for (const auto& c : cases) {
    test_support::ScratchDir dir;
    dir.write("downloads.txt", c.line);
    EXPECT_EQ(read_back(dir), c.read) << c.line;
  }
}

}  // namespace
