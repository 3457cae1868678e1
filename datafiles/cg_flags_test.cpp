#include "datafiles/cg_flags.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/sample_files.h"

namespace datafiles {
namespace {

// Offsets whose byte differs between two images of the same length.
std::vector<size_t> ChangedOffsets(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
  std::vector<size_t> changed;
  for (size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) changed.push_back(i);
  return changed;
}

// Where each flag row begins, how many flag bytes it holds and its last one, as the file's
// layout gives them (worked out by hand, not from the table).
struct FlagRow {
  size_t base;
  size_t last;
  size_t flagBytes;
};
constexpr FlagRow kFlagRows[12] = {
    {2, 53, 20},    {92, 142, 17},  {182, 232, 20}, {272, 323, 26},
    {362, 404, 19}, {452, 513, 23}, {542, 555, 6},  {632, 680, 14},
    {902, 947, 18}, {992, 1001, 5}, {1082, 1089, 3}, {1166, 1233, 13},
};

TEST(CgFlags, AllOnChangesByteOneAndEveryFlagByteOnly) {
  const std::vector<uint8_t> before(1300, 0xAA);
  std::vector<uint8_t> image = before;
  ASSERT_TRUE(ApplyCgFlags(image, 1));
  ASSERT_EQ(image.size(), before.size());

  const std::vector<size_t> changed = ChangedOffsets(before, image);
  EXPECT_EQ(changed.size(), 185u);
  for (size_t offset : changed) EXPECT_EQ(image[offset], 1) << offset;
  EXPECT_EQ(image[0], 0xAA);
  EXPECT_EQ(image[1], 1);

  size_t inRows = 0;
  for (const FlagRow& row : kFlagRows) {
    size_t count = 0, last = 0;
    for (size_t offset : changed)
      if (offset >= row.base && offset < row.base + 68) ++count, last = offset;
    EXPECT_EQ(count, row.flagBytes) << "row at " << row.base;
    EXPECT_EQ(last, row.last) << "row at " << row.base;
    EXPECT_EQ(image[row.base], 1) << "every row starts with a flag byte";
    inRows += count;
  }
  EXPECT_EQ(inRows, 184u);
  for (size_t offset = 722; offset <= 901; ++offset) EXPECT_EQ(image[offset], 0xAA) << offset;
  for (size_t offset = 1234; offset < image.size(); ++offset) EXPECT_EQ(image[offset], 0xAA) << offset;
}

TEST(CgFlags, SlotBytesAfterTheCountKeepTheirValues) {
  std::vector<uint8_t> image(1234, 0x55);
  ASSERT_TRUE(ApplyCgFlags(image, 0));
  // Table row 6: slots 0-2 with two flag bytes each.
  std::vector<size_t> row6;
  for (size_t offset = 542; offset < 632; ++offset)
    if (image[offset] != 0x55) row6.push_back(offset);
  EXPECT_EQ(row6, (std::vector<size_t>{542, 543, 548, 549, 554, 555}));
  // Slot 0 of the last row lies inside the stretch after row 10's base.
  EXPECT_EQ(image[1166], 0);
  EXPECT_EQ(image[1165], 0x55);
  EXPECT_EQ(image[1167], 0x55);
  EXPECT_EQ(image[1233], 0);
}

TEST(CgFlags, ResultDoesNotDependOnPreviousValuesAndRepeatsIdentically) {
  const std::vector<uint8_t> pattern = testsupport::MemoryBytes(1400);
  std::vector<uint8_t> once = pattern;
  ASSERT_TRUE(ApplyCgFlags(once, 1));
  std::vector<uint8_t> twice = once;
  ASSERT_TRUE(ApplyCgFlags(twice, 1));
  EXPECT_EQ(twice, once);

  // Clear after all-on leaves the flag bytes at 0, not at what they held before.
  std::vector<uint8_t> cleared = once;
  ASSERT_TRUE(ApplyCgFlags(cleared, 0));
  std::vector<uint8_t> clearedDirectly = pattern;
  ASSERT_TRUE(ApplyCgFlags(clearedDirectly, 0));
  EXPECT_EQ(cleared, clearedDirectly);
  const std::vector<size_t> flagged = ChangedOffsets(cleared, once);
  EXPECT_EQ(flagged.size(), 185u);
  for (size_t offset : flagged) EXPECT_EQ(cleared[offset], 0) << offset;
  // Flag values other than 0 and 1 are overwritten too.
  std::vector<uint8_t> odd(1234, 7);
  ASSERT_TRUE(ApplyCgFlags(odd, 0));
  EXPECT_EQ(ChangedOffsets(std::vector<uint8_t>(1234, 7), odd).size(), 185u);
}

TEST(CgFlags, ImageShorterThanTheLastFlagByteIsRefusedUntouched) {
  for (size_t size : {size_t(0), size_t(2), size_t(1233)}) {
    const std::vector<uint8_t> before = testsupport::MemoryBytes(size);
    std::vector<uint8_t> image = before;
    EXPECT_FALSE(ApplyCgFlags(image, 1)) << size;
    EXPECT_EQ(image, before) << size;
  }
  std::vector<uint8_t> exact(kMinMemoryFileSize, 0xAA);
  EXPECT_TRUE(ApplyCgFlags(exact, 1));
  EXPECT_EQ(exact[1233], 1);
}

TEST(CgFlags, CountsTheFlagBytesThatAreOnButNotByteOne) {
  EXPECT_EQ(CgFlagCount(), 184);
  std::vector<uint8_t> image(1300, 0);
  const auto count = [&] { return CountCgFlagsOn(std::string_view(reinterpret_cast<const char*>(image.data()), image.size())); };
  EXPECT_EQ(count(), 0);
  image[1] = 1;
  image[0] = image[56] = image[1234] = 9;  // no flag bytes
  image[2] = 1;
  image[1233] = 7;  // any value but 0 is on
  EXPECT_EQ(count(), 2);
  ASSERT_TRUE(ApplyCgFlags(image, 1));
  EXPECT_EQ(count(), 184);
  image.resize(kMinMemoryFileSize - 1);
  EXPECT_EQ(count(), std::nullopt);
}

}  // namespace
}  // namespace datafiles
