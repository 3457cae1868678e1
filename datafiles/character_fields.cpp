/*
 * Holds the item name table, converted from UTF-8 to Shift-JIS once on first use. It also holds
 * the lookups from weapon code or item index to a name, and the parse from item box text to an
 * index and its bonuses. CharacterFieldTable keeps only a pointer to an image that Build accepted.
 * Every Get and Set goes through Field, which checks the pointer and both indexes before computing
 * the byte address, then reads or writes four bytes through the byte-order helpers.
 */
#include "datafiles/character_fields.h"

#include <stdexcept>

#include "datafiles/byte_order.h"
#include "base/text_encoding.h"

namespace datafiles {

const std::array<std::string, kItemCount>& ItemNames() {
  // A function-local static, so the conversion runs once and later calls return the same array.
  static const std::array<std::string, kItemCount> names = [] {
    static const char* const kUtf8[kItemCount] = {
        "魔剣ギルガザムネ", "妖刀不知火",     "ガムダムハンマー", "降魔の杖",
        "超弩級ハリセン",   "サマンサのホウキ", "女王様のムチ",     "賢者の石",
        "エビスのうちわ",   "結界石",         "古文書",           "ナニワ語の辞典",
        "守りの護符",       "破壊神の像",
    };
    std::array<std::string, kItemCount> sjis;
    for (size_t i = 0; i < sjis.size(); ++i) sjis[i] = base::SjisFromUtf8(kUtf8[i]);
    return sjis;
  }();
  return names;
}

std::optional<std::string> WeaponNameForCode(uint32_t weaponCode) {
  // Taking the code as unsigned lets one comparison reject negatives too: -1 arrives as
  // 4294967295.
  if (weaponCode >= WeaponNameMap.size()) return std::nullopt;
  return ItemNames()[size_t(WeaponNameMap[weaponCode])];
}

std::optional<std::string> ItemNameForIndex(uint32_t itemIndex) {
  if (itemIndex >= uint32_t(kItemCount)) return std::nullopt;
  return ItemNames()[itemIndex];
}

ItemChoice ItemChoiceFromText(std::string_view sjisText) {
  // Blanks and control bytes only; the two-byte full-width space stays and so matches nothing.
  const auto isTrimmed = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!sjisText.empty() && isTrimmed(sjisText.front())) sjisText.remove_prefix(1);
  while (!sjisText.empty() && isTrimmed(sjisText.back())) sjisText.remove_suffix(1);

  ItemChoice choice;
  const auto& names = ItemNames();
  // The loop keeps the last match. With no match, the default index -1 and zero bonuses are
  // returned.
  for (int i = 0; i < kItemCount; ++i) {
    if (sjisText == names[size_t(i)]) {
      choice.itemIndex = i;
      choice.bonuses = ItemBonusTable[size_t(i)];
    }
  }
  return choice;
}

void CharacterFieldTable::Build(SaveImage& image) {
  if (!HasSaveData(image))
    throw std::logic_error("CharacterFieldTable::Build: the image holds no save data");
  // Only the pointer is kept, so the image must outlive the table or Clear must be called first.
  image_ = &image;
}

void CharacterFieldTable::Clear() { image_ = nullptr; }

uint8_t* CharacterFieldTable::Field(int character, CharacterRef ref) const {
  const int k = static_cast<int>(ref);
  if (image_ == nullptr || character < 0 || character >= kCharacterCount || k < 0 ||
      k >= kCharacterRefCount)
    throw std::logic_error("CharacterFieldTable: no such field");
  // Build accepted the image, so it holds every record whole.
  return image_->buffer.data() + kCharacterRecordSize * size_t(character) +
         kCharacterFieldOffsets[size_t(k)];
}

int32_t CharacterFieldTable::Get(int character, CharacterRef ref) const {
  return LoadInt32(Field(character, ref));
}

void CharacterFieldTable::Set(int character, CharacterRef ref, int32_t value) {
  StoreInt32(Field(character, ref), value);
}

void CharacterFieldTable::StoreItem(int character, const ItemChoice& choice) {
  constexpr CharacterRef kBonuses[4] = {CharacterRef::itemBonus1, CharacterRef::itemBonus2,
                                        CharacterRef::itemBonus3, CharacterRef::itemBonus4};
  // Each Set checks the character through Field, so a bad character throws at the first write,
  // before any byte changes.
  for (CharacterRef bonus : kBonuses) Set(character, bonus, 0);
  Set(character, CharacterRef::itemIndex, choice.itemIndex);
  for (size_t i = 0; i < 4; ++i) Set(character, kBonuses[i], choice.bonuses[i]);
}

}  // namespace datafiles
