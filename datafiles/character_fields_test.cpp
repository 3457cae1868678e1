/*
 * Checks the Shift-JIS item names, the weapon-code and item-index lookups, and the text-to-item
 * parse with its trimming. It also checks CharacterFieldTable's reads, writes and item stores
 * against the bytes of a sample save, diffing the whole buffer to catch stray writes.
 */
#include "datafiles/character_fields.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "base/text_encoding.h"
#include "tests/support/sample_files.h"

namespace datafiles {
namespace {

using Bonuses = std::array<int32_t, 4>;

// Builds expected Shift-JIS text the same way ItemNames does.
std::string Sjis(const char* utf8) { return base::SjisFromUtf8(utf8); }

TEST(ItemTables, NamesAreTheFourteenShiftJisNamesInOrder) {
  const char* const expected[kItemCount] = {
      "魔剣ギルガザムネ", "妖刀不知火", "ガムダムハンマー", "降魔の杖",     "超弩級ハリセン",
      "サマンサのホウキ", "女王様のムチ", "賢者の石",       "エビスのうちわ", "結界石",
      "古文書",           "ナニワ語の辞典", "守りの護符",   "破壊神の像"};
  for (int i = 0; i < kItemCount; ++i) {
    // Checked both ways: decoding back gives the UTF-8 name, and encoding the UTF-8 name gives the
    // stored bytes.
    EXPECT_EQ(base::Utf8FromSjis(ItemNames()[size_t(i)]), expected[i]) << i;
    EXPECT_EQ(ItemNames()[size_t(i)], Sjis(expected[i])) << i;
  }
  // Shift-JIS, not UTF-8: "古文書" is three double-byte characters.
  EXPECT_EQ(ItemNames()[10], "\x8C\xC3\x95\xB6\x8F\x91");
}

TEST(ItemTables, WeaponCodesAndItemIndexesOutsideTheTablesHaveNoName) {
  EXPECT_EQ(WeaponNameForCode(0), Sjis("魔剣ギルガザムネ"));
  // Weapon code 1 maps through WeaponNameMap to index 3, so it yields the fourth name rather than
  // the second.
  EXPECT_EQ(WeaponNameForCode(1), Sjis("降魔の杖"));
  EXPECT_EQ(WeaponNameForCode(3), Sjis("ガムダムハンマー"));
  EXPECT_EQ(WeaponNameForCode(4), Sjis("妖刀不知火"));
  EXPECT_EQ(WeaponNameForCode(6), Sjis("サマンサのホウキ"));
  EXPECT_EQ(WeaponNameForCode(7), std::nullopt);
  // uint32_t(-1) is the all-ones value, far past the seven codes.
  EXPECT_EQ(WeaponNameForCode(uint32_t(-1)), std::nullopt);

  EXPECT_EQ(ItemNameForIndex(7), Sjis("賢者の石"));
  EXPECT_EQ(ItemNameForIndex(13), Sjis("破壊神の像"));
  // 14 is one past the last index.
  EXPECT_EQ(ItemNameForIndex(14), std::nullopt);
  EXPECT_EQ(ItemNameForIndex(20), std::nullopt);
  EXPECT_EQ(ItemNameForIndex(uint32_t(-1)), std::nullopt);
}

TEST(ItemRules, TextToItemIndexAndBonuses) {
  struct Case {
    std::string text;
    int32_t index;
    Bonuses bonuses;
  };
  // Bytes 0 to 32 at either end are trimmed, including NUL and 0x01. Inner blanks, a partial name,
  // a half-width spelling and an ASCII word match nothing.
  const Case cases[] = {
      {Sjis("古文書"), 10, {0, 0, 10, 0}},
      {Sjis("  古文書 "), 10, {0, 0, 10, 0}},
      {"\t\r\n" + Sjis("古文書") + std::string("\x01\0", 2), 10, {0, 0, 10, 0}},
      {Sjis("　古文書"), -1, {0, 0, 0, 0}},  // the full-width space is not trimmed
      {Sjis("古文書　"), -1, {0, 0, 0, 0}},
      {Sjis("古文書 x"), -1, {0, 0, 0, 0}},
      {Sjis("古文"), -1, {0, 0, 0, 0}},
      {Sjis("ｺﾌﾞﾝｼｮ"), -1, {0, 0, 0, 0}},
      {"", -1, {0, 0, 0, 0}},
      {"   ", -1, {0, 0, 0, 0}},
      {Sjis("賢者の石"), 7, {0, 0, 20, 0}},
      {Sjis("魔剣ギルガザムネ"), 0, {20, 30, 20, 0}},
      // A weapon name typed into the box is accepted like a listed item.
      {Sjis("妖刀不知火"), 1, {0, 40, 0, 0}},
      {Sjis("守りの護符"), 12, {10, 0, 0, 0}},
      {"Data", -1, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const ItemChoice choice = ItemChoiceFromText(c.text);
    EXPECT_EQ(choice.itemIndex, c.index) << base::Utf8FromSjis(c.text);
    EXPECT_EQ(choice.bonuses, c.bonuses) << base::Utf8FromSjis(c.text);
  }
  // Every stored name parses back to its own index and its row of ItemBonusTable.
  for (int i = 0; i < kItemCount; ++i) {
    const ItemChoice choice = ItemChoiceFromText(ItemNames()[size_t(i)]);
    EXPECT_EQ(choice.itemIndex, i);
    EXPECT_EQ(choice.bonuses, ItemBonusTable[size_t(i)]);
  }
}

class CharacterFieldTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sample_ = testsupport::DefaultSampleSave();
    // Index 20 lies outside the tables, and these bonuses belong to no item, so a store over them
    // must rewrite every item field.
    sample_.characters[3].itemIndex = 20;
    sample_.characters[3].itemBonus = {5, 6, 7, 8};
    // Item 7 with zero bonuses, unlike ItemBonusTable[7], so a re-store must fill in the bonus.
    sample_.characters[4].itemIndex = 7;
    sample_.characters[4].itemBonus = {0, 0, 0, 0};
    // A negative hp checks that Get returns the stored value without applying any range.
    sample_.characters[9].hp = -2;
    // The bytes as written are kept apart from image_, so Changed can diff against them.
    original_ = testsupport::SaveBytes(sample_);
    image_.buffer = original_;
    image_.bytesRead = uint32_t(original_.size());
    table_.Build(image_);
  }

  // The offsets whose byte now differs from the file as written.
  std::vector<size_t> Changed() const {
    std::vector<size_t> changed;
    for (size_t i = 0; i < original_.size(); ++i)
      if (image_.buffer[i] != original_[i]) changed.push_back(i);
    return changed;
  }

  testsupport::SampleSave sample_;
  std::vector<uint8_t> original_;
  SaveImage image_;
  CharacterFieldTable table_;
};

TEST_F(CharacterFieldTableTest, ReadsEveryFieldOfEveryCharacter) {
  ASSERT_TRUE(table_.IsBuilt());
  for (int k = 0; k < kCharacterCount; ++k) {
    const testsupport::SampleCharacter& c = sample_.characters[size_t(k)];
    const int32_t expected[kCharacterRefCount] = {
        c.weaponCode, c.maxHp,   c.hp,     c.combat,    c.intellect,
        c.negotiation, c.loyalty, c.troops, c.affection, c.speed,
        c.itemIndex,  c.itemBonus[0], c.itemBonus[1], c.itemBonus[2], c.itemBonus[3]};
    for (int ref = 0; ref < kCharacterRefCount; ++ref)
      EXPECT_EQ(table_.Get(k, CharacterRef(ref)), expected[ref]) << "character " << k << " ref " << ref;
  }
  EXPECT_EQ(table_.Get(9, CharacterRef::hp), -2);
}

TEST_F(CharacterFieldTableTest, SetWritesFourLittleEndianBytesInsideTheRecord) {
  // Record 2 starts at 2 × 136 = 272 and speed sits at +60, so bytes 332 to 335 change; -2 is
  // stored as FE FF FF FF.
  table_.Set(2, CharacterRef::speed, -2);  // record 2 starts at 272; speed at +60
  // Record 9 starts at 9 × 136 = 1224, and +88 gives 1312, where 0x01020304 is written low byte
  // first as 04 03 02 01.
  table_.Set(9, CharacterRef::itemBonus4, 0x01020304);  // 1224 + 88
  EXPECT_EQ(Changed(), (std::vector<size_t>{332, 333, 334, 335, 1312, 1313, 1314, 1315}));
  EXPECT_EQ(image_.buffer[332], 0xFE);
  EXPECT_EQ(image_.buffer[335], 0xFF);
  EXPECT_EQ(image_.buffer[1312], 0x04);
  EXPECT_EQ(image_.buffer[1315], 0x01);
  EXPECT_EQ(table_.Get(2, CharacterRef::speed), -2);
  EXPECT_EQ(table_.Get(9, CharacterRef::itemBonus4), 0x01020304);
}

TEST_F(CharacterFieldTableTest, StoreItemRecomputesBonusesAndLeavesTheWeapon) {
  // Index 20 with stale bonuses: an empty item box stores no item and zero bonuses.
  table_.StoreItem(3, ItemChoiceFromText(""));
  EXPECT_EQ(table_.Get(3, CharacterRef::itemIndex), -1);
  for (CharacterRef ref : {CharacterRef::itemBonus1, CharacterRef::itemBonus2,
                           CharacterRef::itemBonus3, CharacterRef::itemBonus4})
    EXPECT_EQ(table_.Get(3, ref), 0);

  // Shown as "賢者の石" with zero bonuses in the file: the store fills in its bonus.
  table_.StoreItem(4, ItemChoiceFromText(*ItemNameForIndex(uint32_t(table_.Get(4, CharacterRef::itemIndex)))));
  EXPECT_EQ(table_.Get(4, CharacterRef::itemIndex), 7);
  EXPECT_EQ(table_.Get(4, CharacterRef::itemBonus3), 20);
  EXPECT_EQ(table_.Get(4, CharacterRef::itemBonus1), 0);

  table_.StoreItem(0, ItemChoiceFromText(Sjis("魔剣ギルガザムネ")));
  EXPECT_EQ(table_.Get(0, CharacterRef::itemIndex), 0);
  EXPECT_EQ(table_.Get(0, CharacterRef::itemBonus1), 20);
  EXPECT_EQ(table_.Get(0, CharacterRef::itemBonus2), 30);
  EXPECT_EQ(table_.Get(0, CharacterRef::itemBonus3), 20);
  EXPECT_EQ(table_.Get(0, CharacterRef::itemBonus4), 0);

  // Only the item fields (+68 and +76..+91) of those records changed; weapon codes too stay.
  for (size_t offset : Changed()) {
    // Splits each offset into record and position within it: 68 to 71 is itemIndex and 76 to 91
    // the four bonuses.
    const size_t inRecord = offset % kCharacterRecordSize;
    const size_t record = offset / kCharacterRecordSize;
    EXPECT_TRUE(record == 0 || record == 3 || record == 4) << offset;
    EXPECT_TRUE((inRecord >= 68 && inRecord < 72) || (inRecord >= 76 && inRecord < 92)) << offset;
  }
  EXPECT_EQ(table_.Get(3, CharacterRef::weaponCode), sample_.characters[3].weaponCode);
}

TEST(CharacterFieldTable, BuildRefusesAnImageWithoutSaveData) {
  testsupport::SampleSave sample = testsupport::DefaultSampleSave();
  sample.hasData = false;
  const std::vector<uint8_t> bytes = testsupport::SaveBytes(sample);
  SaveImage image{bytes, uint32_t(bytes.size())};
  CharacterFieldTable table;
  // Build refuses before storing the pointer, so the table stays unbuilt and Get throws.
  EXPECT_THROW(table.Build(image), std::logic_error);
  EXPECT_FALSE(table.IsBuilt());
  EXPECT_THROW(table.Get(0, CharacterRef::hp), std::logic_error);

  sample.hasData = true;
  SaveImage good{testsupport::SaveBytes(sample), 0};
  // bytesRead is filled in once the buffer is in place, from the buffer's own size.
  good.bytesRead = uint32_t(good.buffer.size());
  table.Build(good);
  EXPECT_TRUE(table.IsBuilt());
  // Even a built table rejects character 10.
  EXPECT_THROW(table.Get(10, CharacterRef::hp), std::logic_error);
  table.Clear();
  EXPECT_FALSE(table.IsBuilt());
}

}  // namespace
}  // namespace datafiles
