// Bringing a character from another save, checked on the bytes: exactly the fields named
// change, and to the values the target's rules give.
#include "datafiles/character_copy.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "datafiles/byte_order.h"
#include "datafiles/character_fields.h"
#include "tests/support/sample_files.h"

namespace datafiles {
namespace {

using R = CharacterRef;
using testsupport::DefaultSampleSave;
using testsupport::SampleSave;

// The image holds the whole sample file, with bytesRead set to its full length.
SaveImage ImageOf(const SampleSave& save) {
  const std::vector<uint8_t> bytes = testsupport::SaveBytes(save);
  return SaveImage{bytes, uint32_t(bytes.size())};
}

// Reads a field from the raw buffer by record and offset, independently of CharacterFieldTable, so
// the test checks the bytes themselves.
int32_t FieldOf(const SaveImage& image, int character, R ref) {
  return LoadInt32(image.buffer.data() + kCharacterRecordSize * size_t(character) + kCharacterFieldOffsets[size_t(ref)]);
}

// The fields (character, ref) whose bytes differ, and every other differing byte as (-1, offset).
std::set<std::pair<int, int>> ChangedFields(const SaveImage& before, const SaveImage& after) {
  // Requires both images to be the same size. Each field's four bytes are marked as covered, so a
  // change inside a field is reported once as (character, ref). Any other differing byte, such as
  // one in a name, appears under -1 with its offset.
  std::set<std::pair<int, int>> changed;
  std::vector<bool> field(before.buffer.size(), false);
  for (int k = 0; k < kCharacterCount; ++k)
    for (int ref = 0; ref < kCharacterRefCount; ++ref) {
      const size_t offset = kCharacterRecordSize * size_t(k) + kCharacterFieldOffsets[size_t(ref)];
      for (size_t i = 0; i < 4; ++i) field[offset + i] = true;
      if (FieldOf(before, k, R(ref)) != FieldOf(after, k, R(ref))) changed.insert({k, ref});
    }
  for (size_t i = 0; i < before.buffer.size(); ++i)
    if (!field[i] && before.buffer[i] != after.buffer[i]) changed.insert({-1, int(i)});
  return changed;
}

struct Expected {
  int character;
  R ref;
  int32_t value;
};

TEST(CharacterCopy, ExactlyTheNamedFieldsChangeUnderTheTargetsRules) {
  // The source: distinct values everywhere, so that a copied field always changes.
  SampleSave sourceSave = DefaultSampleSave();
  // Each character k gets values derived from k. For example, character 5 has maxHp 205, hp 155
  // and combat 100, so a copy between different characters is visible in the bytes.
  for (int k = 0; k < kCharacterCount; ++k) {
    testsupport::SampleCharacter& c = sourceSave.characters[size_t(k)];
    c.nameUtf8 = "ソース";
    c.weaponCode = (k + 3) % 7;
    c.maxHp = 200 + k, c.hp = 150 + k, c.combat = 95 + k, c.intellect = 96 + k, c.negotiation = 97 + k;
    c.loyalty = 98 + k, c.troops = 99 + k, c.affection = 100 + k, c.speed = 101 + k;
    c.itemIndex = 9;  // 結界石, in every item list
    c.itemBonus = ItemBonusTable[9];
  }
  SampleSave outOfRange = sourceSave;
  // Character 3 gets values beyond the ranges. The matching case below expects maxHp and speed to
  // land on 255, hp on 255 (the target's new maxHp), combat on 0, and item 44 to be stored as no
  // item.
  outOfRange.characters[3].maxHp = 300;
  outOfRange.characters[3].hp = 280;
  outOfRange.characters[3].combat = -5;
  outOfRange.characters[3].speed = 1000;
  outOfRange.characters[3].itemIndex = 44;  // names none: no item
  SampleSave foreignWeapon = sourceSave;
  foreignWeapon.characters[2].itemIndex = 0;  // 魔剣ギルガザムネ, character 2's own weapon code 5 is not it
  foreignWeapon.characters[2].weaponCode = 0;
  SampleSave ownWeapon = sourceSave;
  // WeaponNameMap[4] is 2, the item index of weapon code 4's name. The target's character 4 keeps
  // that weapon code, so the item passes the list check.
  ownWeapon.characters[4].itemIndex = WeaponNameMap[4 % 7];  // the target's (DefaultSampleSave) weapon 4
  SampleSave lowMaxHp = sourceSave;
  lowMaxHp.characters[8].maxHp = 40;  // character 8 has maxHp but no hp

  const SampleSave targetSave = DefaultSampleSave();
  // Builds the nine value expectations for character k: maxHp, hp, then the seven values counting
  // up from base. This matches the source layout, where combat is base and speed is base + 6.
  const auto all = [](int k, int32_t maxHp, int32_t hp, int32_t base) {
    return std::vector<Expected>{{k, R::maxHp, maxHp},       {k, R::hp, hp},
                                 {k, R::combat, base},       {k, R::intellect, base + 1},
                                 {k, R::negotiation, base + 2}, {k, R::loyalty, base + 3},
                                 {k, R::troops, base + 4},   {k, R::affection, base + 5},
                                 {k, R::speed, base + 6}};
  };
  // Appends the item index and its four bonuses from ItemBonusTable; index -1 expects four zeros.
  const auto withItem = [](std::vector<Expected> e, int k, int32_t index) {
    e.push_back({k, R::itemIndex, index});
    const std::array<int32_t, 4> bonus = index >= 0 ? ItemBonusTable[size_t(index)] : std::array<int32_t, 4>{};
    const R refs[4] = {R::itemBonus1, R::itemBonus2, R::itemBonus3, R::itemBonus4};
    for (size_t i = 0; i < 4; ++i) e.push_back({k, refs[i], bonus[i]});
    return e;
  };
  // Only the bonuses that differ from the target's old ones change.
  const auto withoutUnchanged = [&](std::vector<Expected> e) {
    // ChangedFields lists only fields whose bytes differ. An expectation the untouched target
    // already meets must therefore be dropped, or the set comparison would fail.
    const SaveImage target = ImageOf(targetSave);
    e.erase(std::remove_if(e.begin(), e.end(),
                           [&](const Expected& x) { return FieldOf(target, x.character, x.ref) == x.value; }),
            e.end());
    return e;
  };

  struct Case {
    const char* what;
    const SampleSave* source;
    int from, to;  // from -1: all ten
    std::vector<Expected> changes;
    std::vector<std::pair<EditKey, CopySkip>> skipped;
  };
  // Each case lists the fields expected to change, with their final values, and the skips in the
  // order CopyCharacter reports them. The lacking-boxes cases use plain lists rather than
  // withoutUnchanged, so every listed field must really differ from the target. In the low-maxHp
  // case, hp is reported as SourceLacks yet still ends at 40, the new maxHp.
  const Case cases[] = {
      {"the same character", &sourceSave, 1, 1, withoutUnchanged(withItem(all(1, 201, 151, 96), 1, 9)), {}},
      {"another character", &sourceSave, 5, 2, withoutUnchanged(withItem(all(2, 205, 155, 100), 2, 9)), {}},
      {"a target lacking boxes (8 has no hp, loyalty, speed, item)",
       &sourceSave,
       1,
       8,
       {{8, R::maxHp, 201}, {8, R::combat, 96}, {8, R::intellect, 97}, {8, R::negotiation, 98}, {8, R::troops, 100},
        {8, R::affection, 101}},
       {{EditKey::hp, CopySkip::TargetLacks},
        {EditKey::loyalty, CopySkip::TargetLacks},
        {EditKey::speed, CopySkip::TargetLacks},
        {EditKey::item, CopySkip::TargetLacks}}},
      {"a source lacking boxes (8 has no hp, loyalty, speed, item); a lower maxHp lowers hp",
       &lowMaxHp,
       8,
       3,
       {{3, R::maxHp, 40}, {3, R::hp, 40}, {3, R::combat, 103}, {3, R::intellect, 104}, {3, R::negotiation, 105},
        {3, R::troops, 107}, {3, R::affection, 108}},
       {{EditKey::hp, CopySkip::SourceLacks},
        {EditKey::loyalty, CopySkip::SourceLacks},
        {EditKey::speed, CopySkip::SourceLacks},
        {EditKey::item, CopySkip::SourceLacks}}},
      {"values out of range brought into it; an item naming none is none",
       &outOfRange,
       3,
       3,
       withoutUnchanged(withItem({{3, R::maxHp, 255}, {3, R::hp, 255}, {3, R::combat, 0}, {3, R::intellect, 99},
                                  {3, R::negotiation, 100}, {3, R::loyalty, 101}, {3, R::troops, 102},
                                  {3, R::affection, 103}, {3, R::speed, 255}},
                                 3, -1)),
       {}},
      {"an item the target cannot carry stays",
       &foreignWeapon,
       2,
       2,
       withoutUnchanged(all(2, 202, 152, 97)),
       {{EditKey::item, CopySkip::NotInItemList}}},
      {"the target's own weapon is carried", &ownWeapon, 4, 4,
       withoutUnchanged(withItem(all(4, 204, 154, 99), 4, WeaponNameMap[4])), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SaveImage source = ImageOf(*c.source);
    // Each case starts from a fresh copy of the untouched target, so the cases do not affect one
    // another.
    const SaveImage before = ImageOf(targetSave);
    SaveImage after = before;
    const std::vector<SkippedValue> skipped = CopyCharacter(source, c.from, after, c.to);
    std::set<std::pair<int, int>> expected;
    for (const Expected& e : c.changes) {
      expected.insert({e.character, int(e.ref)});
      EXPECT_EQ(FieldOf(after, e.character, e.ref), e.value) << "field " << int(e.ref);
    }
    // Requires that exactly the expected fields changed. Any extra write, including one outside
    // the fifteen fields, shows up as an extra pair.
    EXPECT_EQ(ChangedFields(before, after), expected);
    // ASSERT rather than EXPECT, since the loop below indexes both lists by the same position.
    ASSERT_EQ(skipped.size(), c.skipped.size());
    for (size_t i = 0; i < skipped.size(); ++i) {
      EXPECT_EQ(skipped[i].key, c.skipped[i].first) << i;
      EXPECT_EQ(skipped[i].why, c.skipped[i].second) << i;
      EXPECT_EQ(skipped[i].from, c.from);
      EXPECT_EQ(skipped[i].to, c.to);
    }
    // Only the foreign-weapon case ends with NotInItemList, and its skip carries the source's item
    // index 0.
    if (!skipped.empty() && skipped.back().why == CopySkip::NotInItemList) {
      EXPECT_EQ(skipped.back().itemIndex, 0);
    }
  }
}

TEST(CharacterCopy, AllTenEachToItselfChangeOnlyTheirValues) {
  // Items as the item rules store them, so that only the values below differ.
  SampleSave targetSave = DefaultSampleSave();
  // The target's stored bonuses are set to those of its item, so copying the item back writes the
  // same bytes.
  for (testsupport::SampleCharacter& c : targetSave.characters)
    if (c.itemIndex >= 0) c.itemBonus = ItemBonusTable[size_t(c.itemIndex)];
  SampleSave sourceSave = targetSave;
  for (testsupport::SampleCharacter& c : sourceSave.characters) {
    c.nameUtf8 = "ソース";
    c.combat += 100;
    c.affection += 100;
    // 250 lies below the 255 that the clamping case lands on, so no clamp is expected to alter it.
    c.maxHp = 250;
  }
  const SaveImage source = ImageOf(sourceSave);
  const SaveImage before = ImageOf(targetSave);
  SaveImage after = before;
  // Copying each character onto itself can never meet a one-sided lack, because both sides ask
  // CharacterHas with the same index; hence the report is empty.
  EXPECT_TRUE(CopyAllCharacters(source, after).empty());
  std::set<std::pair<int, int>> expected;
  for (int k = 0; k < kCharacterCount; ++k) {
    // Only the three raised values are expected to change, and only for characters that have them.
    if (CharacterHas(k, EditKey::combat)) expected.insert({k, int(R::combat)});
    if (CharacterHas(k, EditKey::affection)) expected.insert({k, int(R::affection)});
    if (CharacterHas(k, EditKey::maxHp)) expected.insert({k, int(R::maxHp)});
  }
  EXPECT_EQ(ChangedFields(before, after), expected);
  EXPECT_EQ(FieldOf(after, 0, R::affection), FieldOf(before, 0, R::affection)) << "character 0 has none";
  EXPECT_EQ(FieldOf(after, 4, R::combat), 134);
  EXPECT_EQ(CharacterName(after, 4), CharacterName(before, 4)) << "names never travel";
}

TEST(CharacterCopy, AnImageWithoutSaveDataOrACharacterOutsideTheTenIsAFaultOfTheCaller) {
  const SaveImage source = ImageOf(DefaultSampleSave());
  SaveImage target = source;
  // 10 is one past the last character and -1 lies before the first; either index throws.
  EXPECT_THROW(CopyCharacter(source, 10, target, 0), std::logic_error);
  EXPECT_THROW(CopyCharacter(source, 0, target, -1), std::logic_error);
  SaveImage empty;
  // A default-constructed SaveImage holds no save data, so the check on the source throws.
  EXPECT_THROW(CopyCharacter(empty, 0, target, 0), std::logic_error);
}

}  // namespace
}  // namespace datafiles
