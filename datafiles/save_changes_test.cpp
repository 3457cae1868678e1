/*
 * Tests ListSaveChanges on images built from the sample save and edited through WriteEditValue and
 * BringIntoRange. Each test renders entries with Line as target, name, key, label, and old and new
 * text in UTF-8, so the expected lists read as plain text. Between them the tests cover equal
 * saves, list order, bonus-only item changes, a full count of entries and input too short to be a
 * save.
 */
#include "datafiles/save_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "tests/support/sample_files.h"

namespace datafiles {
namespace {

std::string Sjis(const char* utf8) { return base::SjisFromUtf8(utf8); }

SaveImage ImageOf(const testsupport::SampleSave& save) {
  std::vector<uint8_t> bytes = testsupport::SaveBytes(save);
  // bytesRead equals the buffer size, as it would for a whole file read.
  return SaveImage{bytes, uint32_t(bytes.size())};
}

std::string Line(const SaveChange& c) {
  // Shift-JIS fields are turned back into UTF-8 so that they compare with the UTF-8 literals
  // below.
  return std::to_string(c.target) + " " + base::Utf8FromSjis(c.targetName) + " " + c.keyName + " " +
         base::Utf8FromSjis(c.label) + " " + base::Utf8FromSjis(c.oldText) + " -> " + base::Utf8FromSjis(c.newText);
}

TEST(SaveChanges, NoneBetweenEqualSaves) {
  const SaveImage image = ImageOf(testsupport::DefaultSampleSave());
  EXPECT_TRUE(ListSaveChanges(image, image).empty());
}

TEST(SaveChanges, OneEntryPerValueInCharacterOrderThenTheCountry) {
  testsupport::SampleSave save = testsupport::DefaultSampleSave();
  for (auto& c : save.characters)
    if (c.itemIndex >= 7) c.itemBonus = {0, 0, 0, 0};
  const SaveImage before = ImageOf(save);
  SaveImage after = before;
  // The edits are made out of order, world first, to show that the list is ordered by target and
  // rule, not by when a value was written.
  WriteEditValue(after, kWorldTarget, EditKey::funds, 5);
  WriteEditValue(after, kWorldTarget, EditKey::year, 1);
  WriteEditValue(after, 3, EditKey::maxHp, 255);
  WriteEditValue(after, 0, EditKey::hp, 1);
  WriteEditValue(after, 9, EditKey::item, 10);
  const std::vector<SaveChange> changes = ListSaveChanges(before, after);
  std::vector<std::string> lines;
  for (const SaveChange& c : changes) lines.push_back(Line(c));
  const std::vector<std::string> expected = {
      "0 ユキノ hp ＨＰ 90 -> 1",
      "3 ヒバリ maxHp 最大ＨＰ 130 -> 255",
      "9 ミコト item アイテム （なし） -> 古文書",
      "-1 国 year 年 3 -> 1",
      "-1 国 funds 資金 123456 -> 5",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(changes[1].oldValue, 130);
  EXPECT_EQ(changes[1].newValue, 255);
  EXPECT_EQ(changes[2].newValue, 10);
  EXPECT_EQ(changes[3].target, kWorldTarget);
}

TEST(SaveChanges, BonusesAloneMakeAnItemChange) {
  testsupport::SampleSave save = testsupport::DefaultSampleSave();
  save.characters[0].itemIndex = 7;
  save.characters[0].itemBonus = {0, 0, 0, 0};
  const SaveImage before = ImageOf(save);
  SaveImage after = before;
  // The index stays the same and only the bonuses change, so only ItemDiffers can detect this
  // change.
  WriteEditValue(after, 0, EditKey::item, 7);  // the bonuses 賢者の石 gives
  const std::vector<SaveChange> changes = ListSaveChanges(before, after);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].key, EditKey::item);
  // The old text carries the stored bonuses after the name; the new text shows the name alone.
  EXPECT_EQ(changes[0].oldText, Sjis("賢者の石") + " [0,0,0,0]");
  EXPECT_EQ(changes[0].newText, Sjis("賢者の石"));
}

TEST(SaveChanges, AValueBroughtIntoRangeIsMarked) {
  testsupport::SampleSave save = testsupport::DefaultSampleSave();
  for (auto& c : save.characters)
    if (c.itemIndex >= 0) c.itemBonus = datafiles::ItemBonusTable[size_t(c.itemIndex)];
  save.characters[3].maxHp = 300;
  save.characters[3].hp = 256;
  save.characters[4].troops = 300;
  save.characters[5].itemBonus = {0, 0, 0, 0};
  save.world.month = 13;
  const SaveImage before = ImageOf(save);
  SaveImage after = before;
  BringIntoRange(after, 3);
  WriteEditValue(after, 4, EditKey::troops, 100);  // an edit, not the value shown
  BringIntoRange(after, 5);
  WriteEditValue(after, kWorldTarget, EditKey::month, 12);
  WriteEditValue(after, kWorldTarget, EditKey::land, 255);
  std::vector<std::string> lines;
  for (const SaveChange& c : ListSaveChanges(before, after))
    lines.push_back(Line(c) + (c.broughtIntoRange ? " (brought into range)" : ""));
  const std::vector<std::string> expected = {
      "3 ヒバリ hp ＨＰ 256 -> 255 (brought into range)",
      "3 ヒバリ maxHp 最大ＨＰ 300 -> 255 (brought into range)",
      "4 アオイ troops 兵力 300 -> 100",
      "5 ツバキ item アイテム 守りの護符 [0,0,0,0] -> 守りの護符 (brought into range)",
      "-1 国 month 月 13 -> 12 (brought into range)",
      "-1 国 land 土地 11 -> 255",
  };
  EXPECT_EQ(lines, expected);
  // The other way round nothing is brought into range.
  for (const SaveChange& c : ListSaveChanges(after, before)) EXPECT_FALSE(c.broughtIntoRange) << Line(c);
}

TEST(SaveChanges, EveryValueChangedGivesEveryEntry) {
  const SaveImage before = ImageOf(testsupport::DefaultSampleSave());
  SaveImage after = before;
  for (int c = 0; c < kCharacterCount; ++c)
    for (int k = 0; k < kCharacterKeyCount; ++k)
      WriteEditValue(after, c, EditKey(k), EditKey(k) == EditKey::item ? 13 - c : 254 - c);
  for (const EditRule& rule : EditRules())
    if (rule.world) WriteEditValue(after, kWorldTarget, rule.key, rule.key == EditKey::day ? 28 : rule.min == 1 ? 1 : 4);
  const std::vector<SaveChange> changes = ListSaveChanges(before, after);
  // Character 3's item stays 古文書 by index; its bonuses (0 in the sample) are what changes.
  EXPECT_EQ(changes.size(), size_t(kCharacterCount * kCharacterKeyCount + kEditKeyCount - kCharacterKeyCount));
}

TEST(SaveChanges, BytesTooShortForASaveGiveNoList) {
  const std::vector<uint8_t> bytes = testsupport::SaveBytes(testsupport::DefaultSampleSave());
  const std::string whole(bytes.begin(), bytes.end());
  EXPECT_TRUE(ListSaveChanges(whole.substr(0, 100), whole).empty());
  std::string changed = whole;
  // Record 1 starts at 136, and byte 24 of it lies in its hp field. One changed byte gives exactly
  // one entry.
  changed[24 + 136] = 1;  // character 1's hp
  ASSERT_EQ(ListSaveChanges(whole, changed).size(), 1u);
  EXPECT_EQ(ListSaveChanges(whole, changed)[0].keyName, "hp");
}

}  // namespace
}  // namespace datafiles
