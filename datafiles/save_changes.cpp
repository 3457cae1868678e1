/*
 * Compares two save images value by value and lists each difference as a SaveChange, reading
 * values through ReadEditValue and DisplayEditValue. Characters are visited in record order with
 * every non-world rule, then the world rules once under the country target, so within each target
 * the list follows the order of EditRules. An item is treated as five stored fields, so a change
 * in its bonuses alone still yields an entry.
 */
#include "datafiles/save_changes.h"

#include "base/text_encoding.h"
#include "datafiles/byte_order.h"

namespace datafiles {
namespace {

std::array<int32_t, 4> ItemBonuses(const SaveImage& image, int character) {
  std::array<int32_t, 4> bonuses{};
  constexpr CharacterRef kRefs[] = {CharacterRef::itemBonus1, CharacterRef::itemBonus2, CharacterRef::itemBonus3,
                                    CharacterRef::itemBonus4};
  for (size_t i = 0; i < bonuses.size(); ++i)
    bonuses[i] = LoadInt32(image.buffer.data() + kCharacterRecordSize * size_t(character) +
                           kCharacterFieldOffsets[size_t(kRefs[i])]);
  return bonuses;
}

bool ItemDiffers(const SaveImage& a, const SaveImage& b, int character) {
  constexpr CharacterRef kRefs[] = {CharacterRef::itemIndex, CharacterRef::itemBonus1, CharacterRef::itemBonus2,
                                    CharacterRef::itemBonus3, CharacterRef::itemBonus4};
  for (CharacterRef ref : kRefs) {
    const size_t offset = kCharacterRecordSize * size_t(character) + kCharacterFieldOffsets[size_t(ref)];
    if (LoadInt32(a.buffer.data() + offset) != LoadInt32(b.buffer.data() + offset)) return true;
  }
  return false;
}

}  // namespace

std::vector<SaveChange> ListSaveChanges(const SaveImage& before, const SaveImage& after) {
  std::vector<SaveChange> changes;
  // Either save is too short for the fields: an empty list instead of reading past the end.
  if (before.buffer.size() < kMinSaveFileSize || after.buffer.size() < kMinSaveFileSize) return changes;
  const std::string country = base::SjisFromUtf8("国");
  const auto add = [&](int target, const std::string& name, const EditRule& rule) {
    const int32_t oldValue = ReadEditValue(before, target, rule.key);
    const int32_t newValue = ReadEditValue(after, target, rule.key);
    // Equal item indexes still count when a bonus differs, since ReadEditValue gives only the
    // index for an item.
    if (oldValue == newValue && !(rule.key == EditKey::item && ItemDiffers(before, after, target))) return;
    SaveChange c;
    c.target = target;
    c.targetName = name;
    c.key = rule.key;
    c.keyName = rule.name;
    c.label = EditLabel(rule.key);
    c.oldValue = oldValue;
    c.newValue = newValue;
    c.oldText = DisplayEditValue(before, target, rule.key);
    c.newText = DisplayEditValue(after, target, rule.key);
    if (rule.key == EditKey::item) {
      c.oldItemBonus = ItemBonuses(before, target);
      c.newItemBonus = ItemBonuses(after, target);
    }
    changes.push_back(std::move(c));
  };
  for (int character = 0; character < kCharacterCount; ++character) {
    // Names come from the newer save, so a renamed character is listed under its new name.
    const std::string name = CharacterName(after, character);
    for (const EditRule& rule : EditRules())
      if (!rule.world) add(character, name, rule);
  }
  for (const EditRule& rule : EditRules())
    if (rule.world) add(kWorldTarget, country, rule);
  return changes;
}

std::vector<SaveChange> ListSaveChanges(std::string_view before, std::string_view after) {
  return ListSaveChanges(SaveImageFromBytes(before), SaveImageFromBytes(after));
}

}  // namespace datafiles
