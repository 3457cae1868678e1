#pragma once
// The fifteen fields of each character that the editor uses, the item tables, and the
// item rules that turn the item box's text into an item index and four bonuses.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "datafiles/save_image.h"

namespace datafiles {

// Position of a field in a row of the CharacterFieldTable, in the record's byte order. What the
// editor edits is EditKey (edit_rules.h), whose rules name the field of each character value.
enum class CharacterRef : int {
  weaponCode = 0,
  maxHp,
  hp,
  combat,
  intellect,
  negotiation,
  loyalty,
  troops,
  affection,
  speed,
  itemIndex,
  itemBonus1,
  itemBonus2,
  itemBonus3,
  itemBonus4,
};
constexpr int kCharacterRefCount = 15;

// Offset of each field inside its 136-byte record, by CharacterRef.
constexpr std::array<size_t, kCharacterRefCount> kCharacterFieldOffsets = {
    16, 20, 24, 28, 32, 36, 40, 44, 48, 60, 68, 76, 80, 84, 88};

// The fourteen names, Shift-JIS: 0-6 the weapons, 7-13 the items of the item box's list.
constexpr int kItemCount = 14;
const std::array<std::string, kItemCount>& ItemNames();

// weaponCode 0-6 to an ItemNames index.
constexpr std::array<int, 7> WeaponNameMap = {0, 3, 4, 2, 1, 6, 5};

// itemBonus1..4 for each itemIndex.
constexpr std::array<std::array<int32_t, 4>, kItemCount> ItemBonusTable = {{
    {20, 30, 20, 0}, {0, 40, 0, 0},  {10, 30, 0, 0}, {0, 20, 20, 0}, {0, 20, 0, 20},
    {10, 20, 10, 0}, {0, 30, 0, 10}, {0, 0, 20, 0},  {0, 0, 0, 20},  {20, 0, 0, 0},
    {0, 0, 10, 0},   {0, 0, 0, 10},  {10, 0, 0, 0},  {0, 10, 0, 0},
}};

// The weapon name for a weaponCode (read as unsigned) 0-6, else nullopt.
std::optional<std::string> WeaponNameForCode(uint32_t weaponCode);
// The item name for an itemIndex (read as unsigned) 0-13, else nullopt (-1 means no item).
std::optional<std::string> ItemNameForIndex(uint32_t itemIndex);

// What the item rules make of the item box's text.
struct ItemChoice {
  int32_t itemIndex = -1;
  std::array<int32_t, 4> bonuses{};
};
// Trims every byte of value 32 or less from both ends (not the full-width space), then
// matches the text byte for byte against the fourteen names. No match: index -1, bonuses 0.
ItemChoice ItemChoiceFromText(std::string_view sjisText);

// References to the fifteen fields of each of the ten characters inside one SaveImage.
// It owns nothing and is valid only while that image is held.
class CharacterFieldTable {
 public:
  // BuildCharacterFieldTable: requires HasSaveData(image).
  void Build(SaveImage& image);
  void Clear();
  bool IsBuilt() const { return image_ != nullptr; }

  int32_t Get(int character, CharacterRef ref) const;
  void Set(int character, CharacterRef ref, int32_t value);
  // Writes bonuses 1-4 as 0 first, then the choice's index and bonuses.
  void StoreItem(int character, const ItemChoice& choice);

 private:
  uint8_t* Field(int character, CharacterRef ref) const;
  SaveImage* image_ = nullptr;
};

}  // namespace datafiles
