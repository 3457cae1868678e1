/*
 * Copies the editable values of one character from a source save image into one character of a
 * target image, and reports what it could not copy. CopyCharacter walks kCopyOrder and uses
 * CharacterHas on both characters to decide, key by key, whether to skip. Otherwise it reads the
 * source's shown value and writes it to the target. A plain value is first clamped to the target's
 * range. The item is written only when the item list for the target's weapon code has it.
 * CopyAllCharacters repeats this for each index onto the same index and joins the reports.
 */
#include "datafiles/character_copy.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "datafiles/byte_order.h"
#include "datafiles/character_fields.h"

namespace datafiles {
namespace {

// maxHp before hp, which is held against the maxHp the target ends with.
constexpr EditKey kCopyOrder[] = {EditKey::maxHp,       EditKey::hp,      EditKey::combat,
                                  EditKey::intellect,   EditKey::negotiation, EditKey::loyalty,
                                  EditKey::troops,      EditKey::affection,   EditKey::speed,
                                  EditKey::item};

// Reads the weapon code straight from the raw record bytes of the character, since the item list a
// character may carry is chosen by it.
int32_t WeaponCodeOf(const SaveImage& image, int character) {
  return LoadInt32(image.buffer.data() + kCharacterRecordSize * size_t(character) +
                   kCharacterFieldOffsets[size_t(CharacterRef::weaponCode)]);
}

bool InItemList(const SaveImage& image, int character, int32_t itemIndex) {
  if (itemIndex < 0) return true;  // no item: the list's last entry
  // Expects a non-negative itemIndex below kItemCount. Its name is looked up in the list for the
  // character's own weapon code, so the same item can pass for one target and fail for another.
  const std::vector<std::string> list = ItemListFor(WeaponCodeOf(image, character));
  return std::find(list.begin(), list.end(), ItemNames()[size_t(itemIndex)]) != list.end();
}

}  // namespace

std::vector<SkippedValue> CopyCharacter(const SaveImage& source, int from, SaveImage& target, int to) {
  // A call that throws here has written nothing to the target.
  if (!HasSaveData(source) || !HasSaveData(target)) throw std::logic_error("CopyCharacter: an image holds no save data");
  if (from < 0 || from >= kCharacterCount || to < 0 || to >= kCharacterCount)
    throw std::logic_error("CopyCharacter: no such character");
  std::vector<SkippedValue> skipped;
  const auto skip = [&](EditKey key, CopySkip why, int32_t item = -1) { skipped.push_back({from, to, key, why, item}); };
  for (const EditKey key : kCopyOrder) {
    const bool sourceHas = CharacterHas(from, key);
    const bool targetHas = CharacterHas(to, key);
    if (!sourceHas && !targetHas) continue;
    if (!targetHas) {
      skip(key, CopySkip::TargetLacks);
      continue;
    }
    if (!sourceHas) {
      skip(key, CopySkip::SourceLacks);
      continue;
    }
    const int32_t value = ShownEditValue(source, from, key);
    if (key == EditKey::item) {
      if (!InItemList(target, to, value)) {
        skip(key, CopySkip::NotInItemList, value);
        continue;
      }
      WriteEditValue(target, to, key, value);
      continue;
    }
    // Clamped against the target's range. In the tests a source speed of 1000 lands on 255 and a
    // combat of -5 on 0.
    const ValueRange range = RangeOf(target, to, key);
    WriteEditValue(target, to, key, std::clamp(value, range.min, range.max));
  }
  // Puts the report in EditKey order, whatever order kCopyOrder visits the keys in.
  std::stable_sort(skipped.begin(), skipped.end(),
                   [](const SkippedValue& a, const SkippedValue& b) { return a.key < b.key; });
  return skipped;
}

std::vector<SkippedValue> CopyAllCharacters(const SaveImage& source, SaveImage& target) {
  std::vector<SkippedValue> skipped;
  for (int character = 0; character < kCharacterCount; ++character) {
    std::vector<SkippedValue> one = CopyCharacter(source, character, target, character);
    skipped.insert(skipped.end(), one.begin(), one.end());
  }
  return skipped;
}

}  // namespace datafiles
