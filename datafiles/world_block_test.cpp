/*
 * Tests ReadWorldBlock and WriteWorldBlock on a sample save whose known values are checked field
 * by field. They also check that only the first byte of each stat slot is read, that a write
 * changes no byte outside the twelve fields, and that an image shorter than kMinSaveFileSize is
 * neither read nor written.
 */
#include "datafiles/world_block.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "tests/support/sample_files.h"

namespace datafiles {
namespace {

using O = WorldBlockOffsets;

// Each call gives a fresh SaveImage of the sample save's bytes and their count, so a test may
// change it freely.
SaveImage SampleImage() {
  std::vector<uint8_t> bytes = testsupport::SaveBytes(testsupport::DefaultSampleSave());
  const auto size = static_cast<uint32_t>(bytes.size());
  return SaveImage{std::move(bytes), size};
}

TEST(WorldBlock, ReadsTheStoredValues) {
  const WorldBlock w = ReadWorldBlock(SampleImage());
  EXPECT_EQ(123456, w.funds);
  EXPECT_EQ(7890, w.population);
  EXPECT_EQ((std::vector<int>{11, 12, 13, 14, 15, 16, 17}),
            (std::vector<int>{w.land, w.development, w.commerce, w.military, w.magic, w.support,
                              w.publicOrder}));
  EXPECT_EQ(2, w.year);  // the stored byte; the year shown is 3
  EXPECT_EQ(5, w.month);
  EXPECT_EQ(14, w.day);
}

TEST(WorldBlock, ReadsOnlyTheFirstByteOfEachSlot) {
  SaveImage image = SampleImage();
  // Steps from land (1400) to day (1448) by four, through the unused slots 1428 to 1436 too,
  // setting each first byte to 0 and the three after it to 0xFF; a read of more than one byte
  // would see a nonzero value.
  for (size_t slot = O::land; slot <= O::day; slot += 4) {
    image.buffer[slot] = 0;
    image.buffer[slot + 1] = image.buffer[slot + 2] = image.buffer[slot + 3] = 0xFF;
  }
  const WorldBlock w = ReadWorldBlock(image);
  EXPECT_EQ(0, w.land);
  EXPECT_EQ(0, w.publicOrder);
  EXPECT_EQ(0, w.year);  // a stored year 0 stays 0 here; the window shows it as 1
  EXPECT_EQ(0, w.day);
}

TEST(WorldBlock, WritesTheTwelveFieldsAndNoOtherByte) {
  const SaveImage original = SampleImage();
  struct Case {
    const char* what;
    WorldBlock world;
  };
  WorldBlock extremes;
  extremes.funds = INT32_MIN;
  extremes.population = -1;
  extremes.land = extremes.development = extremes.commerce = extremes.military = extremes.magic =
      extremes.support = extremes.publicOrder = 255;
  extremes.year = 255;
  extremes.month = 12;
  extremes.day = 31;
  const Case cases[] = {{"zeros", WorldBlock{}}, {"extremes", extremes}};

  // The bytes a write may change: four each for funds and population, and one per stat and date
  // slot. Every other byte must stay as in the original.
  std::set<size_t> fieldBytes;
  for (size_t i = 0; i < 4; ++i) fieldBytes.insert({O::funds + i, O::population + i});
  for (size_t slot = O::land; slot <= O::publicOrder; slot += 4) fieldBytes.insert(slot);
  fieldBytes.insert({O::year, O::month, O::day});

  for (const Case& c : cases) {
    SaveImage image = original;
    WriteWorldBlock(image, c.world);
    const WorldBlock back = ReadWorldBlock(image);
    EXPECT_EQ(c.world.funds, back.funds) << c.what;
    EXPECT_EQ(c.world.population, back.population) << c.what;
    EXPECT_EQ(c.world.land, back.land) << c.what;
    EXPECT_EQ(c.world.publicOrder, back.publicOrder) << c.what;
    EXPECT_EQ(c.world.year, back.year) << c.what;
    EXPECT_EQ(c.world.day, back.day) << c.what;
    for (size_t i = 0; i < image.buffer.size(); ++i) {
      if (!fieldBytes.count(i)) {
        ASSERT_EQ(original.buffer[i], image.buffer[i]) << c.what << " at " << i;
      }
    }
  }
  SaveImage image = original;
  WriteWorldBlock(image, extremes);
  // INT32_MIN is stored low byte first: three zero bytes, then 0x80.
  EXPECT_EQ((std::vector<uint8_t>{0x00, 0x00, 0x00, 0x80}),
            std::vector<uint8_t>(image.buffer.begin() + O::funds, image.buffer.begin() + O::funds + 4));
}

TEST(WorldBlock, ImageTooShortIsNeitherReadNorWritten) {
  // One byte short of kMinSaveFileSize and filled with 0x11, so any byte written would show.
  SaveImage image{std::vector<uint8_t>(kMinSaveFileSize - 1, 0x11), uint32_t(kMinSaveFileSize - 1)};
  WorldBlock w;
  w.funds = 5;
  w.day = 9;
  WriteWorldBlock(image, w);
  EXPECT_EQ(std::vector<uint8_t>(kMinSaveFileSize - 1, 0x11), image.buffer);
  EXPECT_EQ(0, ReadWorldBlock(image).funds);
}

}  // namespace
}  // namespace datafiles
