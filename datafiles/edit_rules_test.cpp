/*
 * Checks the rules table against the labels, boxes, ranges and steps the window and fbedit use. It
 * also checks which values each character has, item lists and their entries, reading and writing
 * values in a generated sample save, and the maximum commands. Each test builds its image from
 * testsupport's sample save, so the expected numbers, such as maxHp 130 for character 3, come from
 * that sample.
 */
#include "datafiles/edit_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "tests/support/sample_files.h"

namespace datafiles {
namespace {

// Test labels are written in UTF-8 and compared in the Shift-JIS the functions return.
std::string Sjis(const char* utf8) { return base::SjisFromUtf8(utf8); }

// Wraps raw sample bytes as an image with the buffer and its size, without going through
// SaveImageFromBytes.
SaveImage ImageOf(const testsupport::SampleSave& save) {
  std::vector<uint8_t> bytes = testsupport::SaveBytes(save);
  SaveImage image{bytes, uint32_t(bytes.size())};
  return image;
}

// A sampled row per kind of value: character numbers, the item (-1 to 13, step 0), the three date
// parts, the two 32-bit amounts and the last box, 21.
TEST(EditRules, KeysLabelsAndRangesAsTheWindowAndFbeditUseThem) {
  struct Case {
    EditKey key;
    const char* name;
    const char* label;
    bool world;
    int box;
    int32_t min, max, step;
  };
  const Case cases[] = {
      {EditKey::hp, "hp", "ＨＰ", false, 1, 0, 255, 1},
      {EditKey::maxHp, "maxHp", "最大ＨＰ", false, 2, 0, 255, 1},
      {EditKey::speed, "speed", "素早さ", false, 9, 0, 255, 1},
      {EditKey::item, "item", "アイテム", false, 0, -1, 13, 0},
      {EditKey::year, "year", "年", true, 10, 1, 5, 1},
      {EditKey::month, "month", "月", true, 11, 1, 12, 1},
      {EditKey::day, "day", "日", true, 12, 7, 28, 7},
      {EditKey::funds, "funds", "資金", true, 13, 0, 2147483647, 0},
      {EditKey::population, "population", "人口", true, 14, 0, 2147483647, 0},
      {EditKey::publicOrder, "publicOrder", "治安", true, 21, 0, 255, 1},
  };
  // Each name must resolve only on its own side: the same name under the other world flag gives
  // nullopt.
  for (const Case& c : cases) {
    const EditRule& rule = RuleOf(c.key);
    EXPECT_STREQ(rule.name, c.name);
    EXPECT_EQ(EditLabel(c.key), Sjis(c.label)) << c.name;
    EXPECT_EQ(rule.world, c.world) << c.name;
    EXPECT_EQ(rule.box, c.box) << c.name;
    EXPECT_EQ(rule.min, c.min) << c.name;
    EXPECT_EQ(rule.max, c.max) << c.name;
    EXPECT_EQ(rule.step, c.step) << c.name;
    EXPECT_EQ(EditKeyFromName(c.name, c.world), c.key);
    EXPECT_EQ(EditKeyFromName(c.name, !c.world), std::nullopt) << c.name;
  }
  // Every rule in key order, every box once.
  std::set<int> boxes;
  // Checks every row's key against its position, which RuleOf relies on. Inserting each box into a
  // set catches any box used twice.
  for (int k = 0; k < kEditKeyCount; ++k) {
    EXPECT_EQ(int(EditRules()[size_t(k)].key), k);
    EXPECT_TRUE(boxes.insert(EditRules()[size_t(k)].box).second);
  }
  EXPECT_EQ(EditKeyFromName("MaxHp", false), std::nullopt);
  EXPECT_EQ(EditKeyFromName("", false), std::nullopt);
}

// Each string is one character's row over hp to item: '1' where the window shows the box.
// Character 8, for example, lacks hp, loyalty, speed and item.
TEST(EditRules, WhichValuesEachCharacterHas) {
  // hp maxHp combat intellect negotiation loyalty troops affection speed item
  const char* const expected[kCharacterCount] = {
      "1111111011", "1111111111", "1111111111", "1111111111", "1111111111",
      "1111111111", "1111111111", "0000000110", "0111101100", "0000000100",
  };
  for (int c = 0; c < kCharacterCount; ++c) {
    std::string has;
    // EditKey(k) for k from 0 to 9 runs hp through item in the column order of the strings.
    for (int k = 0; k < kCharacterKeyCount; ++k) has += CharacterHas(c, EditKey(k)) ? '1' : '0';
    EXPECT_EQ(has, expected[c]) << "character " << c;
    EXPECT_FALSE(CharacterHas(c, EditKey::funds));
  }
  // Indexes outside 0-9 answer false instead of throwing.
  EXPECT_FALSE(CharacterHas(10, EditKey::hp));
  EXPECT_FALSE(CharacterHas(-1, EditKey::hp));
}

TEST(EditRules, ItemListIsTheWeaponTheSevenItemsAndNone) {
  // Weapon code 3 gives nine entries: its weapon, the seven items, then the empty "no item" entry.
  const std::vector<std::string> list = ItemListFor(3);
  ASSERT_EQ(list.size(), 9u);
  EXPECT_EQ(list[0], Sjis("ガムダムハンマー"));
  EXPECT_EQ(list[1], Sjis("賢者の石"));
  EXPECT_EQ(list[7], Sjis("破壊神の像"));
  EXPECT_EQ(list[8], "");
  // Code 7 and code -1 name no weapon, so the first entry is empty; the list keeps its shape.
  EXPECT_EQ(ItemListFor(7)[0], "");  // a code that names no weapon
  EXPECT_EQ(ItemListFor(-1)[0], "");
  // The entry that names what the item box shows.
  EXPECT_EQ(ItemListEntry(3, 7), 1);   // 賢者の石
  EXPECT_EQ(ItemListEntry(3, 2), 0);   // its own weapon, ガムダムハンマー
  // Index 0 is another character's weapon, so no entry names it and the answer is -1.
  EXPECT_EQ(ItemListEntry(3, 0), -1);  // another weapon: in no entry
  EXPECT_EQ(ItemListEntry(3, -1), 8);  // no item
  // Index 20 names nothing and shows as no item, the last entry (8).
  EXPECT_EQ(ItemListEntry(7, 20), 8);  // an index naming none shows as no item
}

// Round-trips values through one image. At the end it counts changed bytes to prove the writes
// touched only their own fields.
TEST(EditRules, ReadsAndWritesValuesAsTheWindowShowsThem) {
  SaveImage image = ImageOf(testsupport::DefaultSampleSave());
  const std::vector<uint8_t> original = image.buffer;
  EXPECT_EQ(ReadEditValue(image, 3, EditKey::maxHp), 130);
  EXPECT_EQ(ReadEditValue(image, kWorldTarget, EditKey::year), 3);  // stored 2
  EXPECT_EQ(ReadEditValue(image, kWorldTarget, EditKey::funds), 123456);
  EXPECT_EQ(RangeOf(image, 3, EditKey::hp).max, 130);
  // A character key with kWorldTarget, and a country key with a character index, both throw from
  // CheckImage.
  EXPECT_THROW(ReadEditValue(image, kWorldTarget, EditKey::hp), std::logic_error);
  EXPECT_THROW(ReadEditValue(image, 0, EditKey::funds), std::logic_error);

  WriteEditValue(image, kWorldTarget, EditKey::year, 5);
  // A shown year of 5 is stored as 4.
  EXPECT_EQ(image.buffer[1440], 4);
  // A lower maxHp takes hp down with it; a higher one leaves hp.
  WriteEditValue(image, 3, EditKey::maxHp, 50);
  EXPECT_EQ(ReadEditValue(image, 3, EditKey::hp), 50);
  WriteEditValue(image, 3, EditKey::maxHp, 200);
  EXPECT_EQ(ReadEditValue(image, 3, EditKey::hp), 50);
  // An item brings its bonuses; none clears them.
  WriteEditValue(image, 2, EditKey::item, 0);
  EXPECT_EQ(DisplayEditValue(image, 2, EditKey::item), Sjis("魔剣ギルガザムネ"));
  EXPECT_EQ(ReadEditValue(image, 2, EditKey::item), 0);
  WriteEditValue(image, 2, EditKey::item, -1);
  EXPECT_EQ(DisplayEditValue(image, 2, EditKey::item), Sjis("（なし）"));

  // Only the named fields (and what they tie to) changed.
  size_t differing = 0;
  for (size_t i = 0; i < original.size(); ++i) differing += original[i] != image.buffer[i];
  // The bound counts what the writes may change: 1 year byte, 4 for maxHp, 4 for hp, and 5
  // four-byte fields for the item index and its bonuses.
  EXPECT_LE(differing, 1u + 4u + 4u + 4u * 5u);
  // Everything from byte 1452 onward must stay as it was.
  EXPECT_EQ(std::vector<uint8_t>(image.buffer.begin() + 1452, image.buffer.end()),
            std::vector<uint8_t>(original.begin() + 1452, original.end()));
}

// Covers three display cases. Character 0 has stored bonuses that match 賢者の石's. Character 1 has
// 賢者の石 with zero bonuses, which shows the bracketed list. Character 2 has stray index 20, which
// shows its number.
TEST(EditRules, ItemDisplayNamesStrayIndexesAndBonuses) {
  testsupport::SampleSave save = testsupport::DefaultSampleSave();
  save.characters[0].itemIndex = 7;
  save.characters[0].itemBonus = {0, 0, 20, 0};
  save.characters[1].itemIndex = 7;  // bonuses 0: not the ones 賢者の石 gives
  save.characters[2].itemIndex = 20;
  const SaveImage image = ImageOf(save);
  EXPECT_EQ(DisplayEditValue(image, 0, EditKey::item), Sjis("賢者の石"));
  EXPECT_EQ(DisplayEditValue(image, 1, EditKey::item), Sjis("賢者の石") + " [0,0,0,0]");
  EXPECT_EQ(DisplayEditValue(image, 2, EditKey::item), Sjis("（番号 20）"));
}

// Stored values outside their ranges are shown clamped. hp is capped by the maxHp as shown, so
// stored 300/256 gives 255/255 and -5/-5 gives 0/0. troops 300 gives 255. Item 20 gives -1. Month
// 13, day 0, year 256 and funds -5 come to 12, 7, 5 and 0.
TEST(EditRules, ValuesAsShownAndBroughtIntoRange) {
  testsupport::SampleSave save = testsupport::DefaultSampleSave();
  save.characters[3].maxHp = 300;
  save.characters[3].hp = 256;
  save.characters[4].maxHp = -5;
  save.characters[4].hp = -5;
  save.characters[5].troops = 300;
  save.characters[5].itemIndex = 20;  // names no item
  save.characters[5].itemBonus = {1, 2, 3, 4};
  save.world.month = 13;
  save.world.day = 0;
  save.world.year = 255;  // shown 256
  save.world.funds = -5;
  SaveImage image = ImageOf(save);
  EXPECT_EQ(ShownEditValue(image, 3, EditKey::maxHp), 255);
  EXPECT_EQ(ShownEditValue(image, 3, EditKey::hp), 255);  // below the maxHp shown, not the stored 300
  EXPECT_EQ(RangeOf(image, 3, EditKey::hp).max, 255);
  EXPECT_EQ(ShownEditValue(image, 4, EditKey::maxHp), 0);
  EXPECT_EQ(ShownEditValue(image, 4, EditKey::hp), 0);
  EXPECT_EQ(ShownEditValue(image, 5, EditKey::troops), 255);
  EXPECT_EQ(ShownEditValue(image, 5, EditKey::item), -1);
  EXPECT_FALSE(ItemAsShown(image, 5));
  EXPECT_EQ(ShownEditValue(image, kWorldTarget, EditKey::month), 12);
  EXPECT_EQ(ShownEditValue(image, kWorldTarget, EditKey::day), 7);
  EXPECT_EQ(ShownEditValue(image, kWorldTarget, EditKey::year), 5);
  EXPECT_EQ(ShownEditValue(image, kWorldTarget, EditKey::funds), 0);
  EXPECT_EQ(ShownEditValue(image, 2, EditKey::combat), 32);  // in range: as stored

  const SaveImage before = image;
  // After bringing characters 3 to 5 into range, each stored value must equal what was shown
  // before. This includes values the character lacks, and the item with its bonuses cleared.
  for (int c : {3, 4, 5}) BringIntoRange(image, c);
  for (int c : {3, 4, 5})
    for (int k = 0; k < kCharacterKeyCount; ++k)
      EXPECT_EQ(ReadEditValue(image, c, EditKey(k)), ShownEditValue(before, c, EditKey(k))) << c << " " << k;
  EXPECT_TRUE(ItemAsShown(image, 5));
  EXPECT_EQ(DisplayEditValue(image, 5, EditKey::item), Sjis("（なし）"));
  // Another character's values stay as stored.
  EXPECT_EQ(std::vector<uint8_t>(image.buffer.begin(), image.buffer.begin() + 3 * kCharacterRecordSize),
            std::vector<uint8_t>(before.buffer.begin(), before.buffer.begin() + 3 * kCharacterRecordSize));
}

// Character 3 has stored maxHp 300, and character 4 has -5 with hp 7. Recovery must give hp 255
// and 0. maxHp itself is not written and keeps 300.
TEST(EditRules, RecoveringHpGivesTheMaxHpTheWindowAllows) {
  testsupport::SampleSave save = testsupport::DefaultSampleSave();
  save.characters[3].maxHp = 300;
  save.characters[3].hp = 256;
  save.characters[4].maxHp = -5;
  save.characters[4].hp = 7;
  SaveImage image = ImageOf(save);
  RecoverAllHp(image);
  EXPECT_EQ(ReadEditValue(image, 3, EditKey::hp), 255);
  EXPECT_EQ(ReadEditValue(image, 4, EditKey::hp), 0);
  EXPECT_EQ(ReadEditValue(image, 3, EditKey::maxHp), 300);  // not edited: as stored
}

TEST(EditRules, MaxCommands) {
  testsupport::SampleSave save = testsupport::DefaultSampleSave();
  // Character 8 lacks hp, so its 7 must survive every maximum command.
  save.characters[8].hp = 7;  // 8 has no hp: it stays
  const SaveImage start = ImageOf(save);

  SaveImage one = start;
  MaxCharacter(one, 3);
  // k stops before item: character 3 has all nine numbers, and each reaches 255, including hp
  // after maxHp.
  for (int k = 0; k < kCharacterKeyCount - 1; ++k) EXPECT_EQ(ReadEditValue(one, 3, EditKey(k)), 255) << k;
  EXPECT_EQ(ReadEditValue(one, 3, EditKey::item), ReadEditValue(start, 3, EditKey::item));
  EXPECT_EQ(ReadEditValue(one, 2, EditKey::combat), ReadEditValue(start, 2, EditKey::combat));

  SaveImage all = start;
  MaxAllCharacters(all);
  for (int c = 0; c < kCharacterCount; ++c)
    for (int k = 0; k < kCharacterKeyCount - 1; ++k)
      EXPECT_EQ(ReadEditValue(all, c, EditKey(k)),
                CharacterHas(c, EditKey(k)) ? 255 : ReadEditValue(start, c, EditKey(k)))
          << c << " " << k;
  EXPECT_EQ(ReadEditValue(all, 8, EditKey::hp), 7);
  // Character 0 has no affection, so it keeps the sample's 80.
  EXPECT_EQ(ReadEditValue(all, 0, EditKey::affection), 80);

  SaveImage healed = start;
  RecoverAllHp(healed);
  for (int c = 0; c < kCharacterCount; ++c)
    EXPECT_EQ(ReadEditValue(healed, c, EditKey::hp),
              c <= 6 ? ReadEditValue(start, c, EditKey::maxHp) : ReadEditValue(start, c, EditKey::hp));

  SaveImage world = start;
  MaxWorld(world);
  for (const EditRule& rule : EditRules()) {
    if (!rule.world) continue;
    // Among the country rules only the seven development values have max 255. Year, month, day and
    // the two amounts must come through unchanged.
    const bool development = rule.max == 255;
    EXPECT_EQ(ReadEditValue(world, kWorldTarget, rule.key),
              development ? 255 : ReadEditValue(start, kWorldTarget, rule.key))
        << rule.name;
  }
  // MaxWorld must leave the first 1392 bytes as they were.
  EXPECT_EQ(std::vector<uint8_t>(world.buffer.begin(), world.buffer.begin() + 1392),
            std::vector<uint8_t>(start.buffer.begin(), start.buffer.begin() + 1392));
}

}  // namespace
}  // namespace datafiles
