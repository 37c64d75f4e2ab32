// In-process tests of the zip index builder's parts: the filing of zip texts, the pair
// codec of the bucket files, and the flush of a full bucket in a scratch directory.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/support/scratch_dir.h"
#include "zipindex/zip_bucket.h"
#include "zipindex/zip_filing.h"
#include "zipindex/zip_pair.h"

namespace {

using zipindex::ZipBucketBlock;

// These tests follow a zip text from its filing to the bucket file. file_zip_text splits it into a
// bucket from 0 to 99 and a zip value, add_pair stores that value with the record number in the
// bucket's slots, and the 75th pair sends the bucket to its TROQ file in the current directory.
// Bucket files hold 8-byte pairs, which the tests decode again to check content and order. The
// flush tests therefore run inside a scratch directory.
TEST(ZipFiling, ZipTextsAreListedUnderTheZipCodeTheirCharactersGive) {
  struct Case {
    const char* text;
    std::int32_t zip_code;
  };
  const Case cases[] = {
      {"12345", 12345},
      {"00501", 501},
      {"99999", 99999},
      {"123", 12123},
      {"1234", 12234},
      {" 1234", 1234},
      {"", 0},
      {"K1A0B1", 0},
      {"123456", 12456},
      // A minus sign would put the pair outside the buckets or the chains.
      {"-1234", 0},
      {" -123", 0},
      {"-", 0},
      // A plus sign is a sign like the other: "+1" is bucket 1, 1234 its zip value.
      {"+1234", 1234},
  };
  for (const Case& c : cases) {
    const zipindex::ZipFiling filing = zipindex::file_zip_text(c.text);
    EXPECT_EQ(zipindex::listed_zip_code(filing), c.zip_code) << '"' << c.text << '"';
    // The range checks apply to the odd texts too: a bucket outside 0 to 99 has no slots, and a
    // negative value cannot name a zip code.
    EXPECT_GE(filing.bucket, 0);
    EXPECT_LT(filing.bucket, 100);
    EXPECT_GE(filing.zip, 0);
  }
}

TEST(ZipFiling, ReadsAtMostSixCharactersOfAnUnterminatedText) {
  // The array has no NUL, so a reader that went on until one would run past its end. The result
  // 123456 shows that the digits 7 and 8 are not taken in.
  const char record_bytes[8] = {'1', '2', '3', '4', '5', '6', '7', '8'};
  EXPECT_EQ(zipindex::file_zip_text(record_bytes).zip, 123456);
}

TEST(ZipPair, EncodesZipValueThenRecordNumberLittleEndian) {
  // 12345 is 0x3039 and 2147483646 is 0x7FFFFFFE, each with its lowest byte first. The record
  // number is near the 32-bit maximum, so all four of its bytes count.
  const std::uint8_t golden[8] = {
      0x39, 0x30, 0x00, 0x00,  // zip value 12345
      0xFE, 0xFF, 0xFF, 0x7F,  // record number 2147483646
  };
  std::uint8_t bytes[8];
  zipindex::encode_zip_pair(zipindex::ZipPair{12345, 2147483646}, bytes);
  EXPECT_EQ(std::memcmp(bytes, golden, 8), 0);
  const zipindex::ZipPair pair = zipindex::decode_zip_pair(golden);
  EXPECT_EQ(pair.zip, 12345);
  EXPECT_EQ(pair.record_number, 2147483646);
}

class ZipBucketFlush : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_directory_ = std::filesystem::current_path();
    // Bucket files are named without a directory, so the process has to move into the scratch
    // directory. The current directory belongs to the whole process, and TearDown restores it for
    // the tests that follow.
    std::filesystem::current_path(scratch_.path());
    block_ = ZipBucketBlock::allocate();
    ASSERT_TRUE(block_);
  }
  void TearDown() override { std::filesystem::current_path(previous_directory_); }

  test_support::ScratchDir scratch_;
  std::filesystem::path previous_directory_;
  std::unique_ptr<ZipBucketBlock> block_;
};

TEST_F(ZipBucketFlush, TheSeventyFifthPairFlushesTheBucketAtOnce) {
  // One pair short of a full bucket: even record numbers get 12999 and odd ones 12001, so slot 73
  // holds 12001.
  for (std::int32_t r = 0; r < 74; ++r) zipindex::add_pair(*block_, r % 2 ? "12001" : "12999", r);
  EXPECT_EQ(block_->fill_count(12), 74);
  EXPECT_FALSE(scratch_.exists("TROQ.12"));
  EXPECT_EQ(block_->slot(12, 73).zip, 12001);
  EXPECT_EQ(block_->slot(12, 73).record_number, 73);

  zipindex::add_pair(*block_, "12500", 74);
  EXPECT_EQ(block_->fill_count(12), 0);
  const std::string file = scratch_.read("TROQ.12");
  ASSERT_EQ(file.size(), 75u * 8u);
  for (std::int32_t r = 0; r < 75; ++r) {
    const zipindex::ZipPair pair =
        zipindex::decode_zip_pair(reinterpret_cast<const std::uint8_t*>(file.data()) + 8 * r);
    EXPECT_EQ(pair.record_number, r);
    EXPECT_EQ(pair.zip, r == 74 ? 12500 : (r % 2 ? 12001 : 12999));
  }

  // The next pairs are appended behind the first flush.
  zipindex::add_pair(*block_, "12002", 75);
  zipindex::flush_bucket(*block_, 12);
  EXPECT_EQ(scratch_.read("TROQ.12").size(), 76u * 8u);
  // The first 600 bytes, 75 pairs of 8, must be unchanged: a later flush extends the file and does
  // not rewrite it.
  EXPECT_EQ(scratch_.read("TROQ.12").substr(0, 600), file);
}

TEST_F(ZipBucketFlush, OtherBucketsAreUntouchedAndAnEmptyFlushCreatesAnEmptyFile) {
  zipindex::add_pair(*block_, "99999", 1);
  zipindex::add_pair(*block_, "K1A0B1", 2);
  EXPECT_EQ(block_->fill_count(99), 1);
  EXPECT_EQ(block_->fill_count(0), 1);
  zipindex::flush_bucket(*block_, 7);
  EXPECT_TRUE(scratch_.exists("TROQ.7"));
  EXPECT_EQ(scratch_.read("TROQ.7"), "");
  EXPECT_EQ(block_->fill_count(99), 1);
}

TEST_F(ZipBucketFlush, RemoveBucketFilesTakesEveryNameCaseButNothingElse) {
  scratch_.write("TROQ.0", "x");
  scratch_.write("troq.99", "x");
  // Buckets end at 99, so a three-digit ending is no bucket file and must survive.
  scratch_.write("TROQ.100", "x");
  scratch_.write("TROQZIP.DAT", "x");
  zipindex::remove_bucket_files();
  EXPECT_FALSE(scratch_.exists("TROQ.0"));
  EXPECT_FALSE(scratch_.exists("troq.99"));
  EXPECT_TRUE(scratch_.exists("TROQ.100"));
  EXPECT_TRUE(scratch_.exists("TROQZIP.DAT"));
}

}  // namespace
