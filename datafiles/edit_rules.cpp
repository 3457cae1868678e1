/*
 * Holds the editing rules as two constant tables, one row per EditKey and one row of had-values
 * per character, and reads and writes those values in a SaveImage. Each read and write first
 * passes CheckImage. A character value is a 32-bit field at record size times the index plus the
 * field's offset. A country value sits at its world block offset: one byte, or four for funds and
 * population. Item writes pass through CharacterFieldTable so the index and its bonuses change
 * together. The maximum commands are loops over WriteEditValue.
 */
#include "datafiles/edit_rules.h"

#include <limits>
#include <stdexcept>

#include "base/text_encoding.h"
#include "datafiles/byte_order.h"
#include "datafiles/world_block.h"

namespace datafiles {
namespace {

constexpr int32_t kAmountMax = std::numeric_limits<int32_t>::max();
using R = CharacterRef;

// Rows must stay in EditKey order, because RuleOf indexes this array by the key's number. Boxes
// must stay distinct, because RuleOfBox returns the first match. A step of 0 marks the item and
// the two 32-bit amounts.
const std::array<EditRule, kEditKeyCount> kRules = {{
    {EditKey::hp, "hp", "ＨＰ", false, 1, 0, 255, 1, R::hp},
    {EditKey::maxHp, "maxHp", "最大ＨＰ", false, 2, 0, 255, 1, R::maxHp},
    {EditKey::combat, "combat", "戦闘力", false, 3, 0, 255, 1, R::combat},
    {EditKey::intellect, "intellect", "知力", false, 4, 0, 255, 1, R::intellect},
    {EditKey::negotiation, "negotiation", "交渉", false, 5, 0, 255, 1, R::negotiation},
    {EditKey::loyalty, "loyalty", "忠誠", false, 6, 0, 255, 1, R::loyalty},
    {EditKey::troops, "troops", "兵力", false, 7, 0, 255, 1, R::troops},
    {EditKey::affection, "affection", "好感度", false, 8, 0, 255, 1, R::affection},
    {EditKey::speed, "speed", "素早さ", false, 9, 0, 255, 1, R::speed},
    {EditKey::item, "item", "アイテム", false, 0, -1, kItemCount - 1, 0, R::itemIndex},
    {EditKey::year, "year", "年", true, 10, 1, 5, 1, R::weaponCode},
    {EditKey::month, "month", "月", true, 11, 1, 12, 1, R::weaponCode},
    {EditKey::day, "day", "日", true, 12, 7, 28, 7, R::weaponCode},
    {EditKey::funds, "funds", "資金", true, 13, 0, kAmountMax, 0, R::weaponCode},
    {EditKey::population, "population", "人口", true, 14, 0, kAmountMax, 0, R::weaponCode},
    {EditKey::land, "land", "土地", true, 15, 0, 255, 1, R::weaponCode},
    {EditKey::development, "development", "開発", true, 16, 0, 255, 1, R::weaponCode},
    {EditKey::commerce, "commerce", "商業", true, 17, 0, 255, 1, R::weaponCode},
    {EditKey::military, "military", "軍事", true, 18, 0, 255, 1, R::weaponCode},
    {EditKey::magic, "magic", "魔法", true, 19, 0, 255, 1, R::weaponCode},
    {EditKey::support, "support", "支援", true, 20, 0, 255, 1, R::weaponCode},
    {EditKey::publicOrder, "publicOrder", "治安", true, 21, 0, 255, 1, R::weaponCode},
}};

// Which of hp ... item each character has (the boxes its button leaves shown).
//                                          hp maxHp cmb int neg loy trp aff spd item
constexpr bool kHas[kCharacterCount][kCharacterKeyCount] = {
    {1, 1, 1, 1, 1, 1, 1, 0, 1, 1},  // 0: no affection
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // 1 to 6: everything
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 0, 0, 0, 0, 0, 0, 1, 1, 0},  // 7: affection and speed
    {0, 1, 1, 1, 1, 0, 1, 1, 0, 0},  // 8
    {0, 0, 0, 0, 0, 0, 0, 1, 0, 0},  // 9: affection only
};

// Maps each of the twelve country keys to its offset from WorldBlockOffsets, used directly as an
// index into the image buffer. A character key is a caller's error and throws.
size_t WorldOffset(EditKey key) {
  using O = WorldBlockOffsets;
  switch (key) {
    case EditKey::year: return O::year;
    case EditKey::month: return O::month;
    case EditKey::day: return O::day;
    case EditKey::funds: return O::funds;
    case EditKey::population: return O::population;
    case EditKey::land: return O::land;
    case EditKey::development: return O::development;
    case EditKey::commerce: return O::commerce;
    case EditKey::military: return O::military;
    case EditKey::magic: return O::magic;
    case EditKey::support: return O::support;
    case EditKey::publicOrder: return O::publicOrder;
    default: throw std::logic_error("WorldOffset: not a country value");
  }
}

// Runs before any buffer access. A buffer shorter than kMinSaveFileSize throws. So does a country
// key paired with anything but kWorldTarget, or a character key with an index outside 0 to
// kCharacterCount-1.
void CheckImage(const SaveImage& image, int character, EditKey key) {
  if (image.buffer.size() < kMinSaveFileSize) throw std::logic_error("edit rules: the image holds no save data");
  if (IsWorldKey(key) ? character != kWorldTarget : (character < 0 || character >= kCharacterCount))
    throw std::logic_error("edit rules: no such value");
}

// Character 3's field, for example, lies 3 * kCharacterRecordSize bytes in, plus that field's
// offset inside the record.
size_t FieldOffset(int character, CharacterRef ref) {
  return kCharacterRecordSize * size_t(character) + kCharacterFieldOffsets[size_t(ref)];
}

// No bounds check of its own; callers reach it only after CheckImage.
int32_t Field(const SaveImage& image, int character, CharacterRef ref) {
  return LoadInt32(image.buffer.data() + FieldOffset(character, ref));
}

void SetField(SaveImage& image, int character, CharacterRef ref, int32_t value) {
  StoreInt32(image.buffer.data() + FieldOffset(character, ref), value);
}

}  // namespace

// The whole table, for callers that walk every rule (a layout or a key listing).
const std::array<EditRule, kEditKeyCount>& EditRules() { return kRules; }

const EditRule& RuleOf(EditKey key) {
  const int k = static_cast<int>(key);
  // Casting lets any int reach here, so numbers outside 0 to 21 are rejected instead of indexing
  // past the array.
  if (k < 0 || k >= kEditKeyCount) throw std::logic_error("RuleOf: no such value");
  return kRules[size_t(k)];
}

// A linear scan of 22 rows; a box number no rule has throws.
const EditRule& RuleOfBox(int box) {
  for (const EditRule& rule : kRules)
    if (rule.box == box) return rule;
  throw std::logic_error("RuleOfBox: no such box");
}

// The match is exact and case-sensitive ("MaxHp" fails). The world flag keeps character and
// country names apart, so "funds" asked as a character key gives nullopt.
std::optional<EditKey> EditKeyFromName(std::string_view name, bool world) {
  for (const EditRule& rule : kRules)
    if (rule.world == world && name == rule.name) return rule.key;
  return std::nullopt;
}

// Converts the UTF-8 label to Shift-JIS afresh on each call.
std::string EditLabel(EditKey key) { return base::SjisFromUtf8(RuleOf(key).labelUtf8); }

bool IsWorldKey(EditKey key) { return RuleOf(key).world; }

bool CharacterHas(int character, EditKey key) {
  const int k = static_cast<int>(key);
  // Country keys have numbers from kCharacterKeyCount up, so they fall out here as not had, along
  // with characters outside 0-9.
  if (character < 0 || character >= kCharacterCount || k < 0 || k >= kCharacterKeyCount) return false;
  return kHas[character][k];
}

std::vector<std::string> ItemListFor(int32_t weaponCode) {
  // The weapon's name comes first, or an empty entry when the code names none. The cast means a
  // negative code is looked up as a large unsigned one.
  std::vector<std::string> items{WeaponNameForCode(static_cast<uint32_t>(weaponCode)).value_or(std::string())};
  // Indexes 7 up to kItemCount-1 are the items every character may hold; lower indexes are
  // weapons.
  for (int i = 7; i < kItemCount; ++i) items.push_back(ItemNames()[size_t(i)]);
  // The trailing empty entry is the "no item" choice.
  items.emplace_back();
  return items;
}

int32_t ReadEditValue(const SaveImage& image, int character, EditKey key) {
  CheckImage(image, character, key);
  if (!IsWorldKey(key)) return Field(image, character, RuleOf(key).ref);
  const size_t offset = WorldOffset(key);
  // Funds and population are stored as four bytes; every other country value is one byte.
  if (key == EditKey::funds || key == EditKey::population) return LoadInt32(image.buffer.data() + offset);
  const uint8_t byte = image.buffer[offset];
  return key == EditKey::year ? ShownYear(byte) : byte;
}

ValueRange RangeOf(const SaveImage& image, int character, EditKey key) {
  const EditRule& rule = RuleOf(key);
  // hp's ceiling is the maxHp just read, not the rule's 255. Writing maxHp therefore changes what
  // hp may hold.
  if (key == EditKey::hp) return {0, ReadEditValue(image, character, EditKey::maxHp)};
  return {rule.min, rule.max};
}

void WriteEditValue(SaveImage& image, int character, EditKey key, int32_t value) {
  CheckImage(image, character, key);
  if (IsWorldKey(key)) {
    uint8_t* p = image.buffer.data() + WorldOffset(key);
    if (key == EditKey::funds || key == EditKey::population)
      StoreInt32(p, value);
    else
      *p = key == EditKey::year ? StoredYear(value) : static_cast<uint8_t>(value & 0xFF);
    return;
  }
  if (key == EditKey::item) {
    ItemChoice choice;
    // Only an index naming one of the items gets that item's bonuses from ItemBonusTable; any
    // other value leaves the choice as ItemChoice constructs it.
    if (value >= 0 && value < kItemCount) {
      choice.itemIndex = value;
      choice.bonuses = ItemBonusTable[size_t(value)];
    }
    CharacterFieldTable table;
    table.Build(image);
    table.StoreItem(character, choice);
    return;
  }
  SetField(image, character, RuleOf(key).ref, value);
  // Lowering maxHp pulls hp down: hp 120 with maxHp set to 50 becomes 50. Raising maxHp to 200
  // afterward leaves hp at 50.
  if (key == EditKey::maxHp && Field(image, character, CharacterRef::hp) > value)
    SetField(image, character, CharacterRef::hp, value);
}

std::string DisplayEditValue(const SaveImage& image, int character, EditKey key) {
  const int32_t value = ReadEditValue(image, character, key);
  if (key != EditKey::item) return std::to_string(value);
  std::string text;
  std::array<int32_t, 4> expected{};
  // The cast sends -1 to a large unsigned index; it reaches the "none" branch only after this
  // lookup finds no name.
  if (std::optional<std::string> name = ItemNameForIndex(static_cast<uint32_t>(value))) {
    text = *name;
    expected = ItemBonusTable[size_t(value)];
  } else if (value == -1) {
    text = base::SjisFromUtf8("（なし）");
  } else {
    text = base::SjisFromUtf8("（番号 ") + std::to_string(value) + base::SjisFromUtf8("）");
  }
  // Stored bonuses are read directly from the four fields, to compare with what the index should
  // give.
  const std::array<int32_t, 4> bonuses = {
      Field(image, character, CharacterRef::itemBonus1), Field(image, character, CharacterRef::itemBonus2),
      Field(image, character, CharacterRef::itemBonus3), Field(image, character, CharacterRef::itemBonus4)};
  // Unnamed indexes expect four zeros. Any other stored bonuses are appended, so 賢者の石 stored with
  // zeros shows as "賢者の石 [0,0,0,0]".
  if (bonuses != expected) {
    text += " [";
    for (size_t i = 0; i < bonuses.size(); ++i) text += (i ? "," : "") + std::to_string(bonuses[i]);
    text += "]";
  }
  return text;
}

void MaxCharacter(SaveImage& image, int character) {
  // maxHp before hp, so that hp goes to the new maxHp.
  constexpr EditKey kOrder[] = {EditKey::maxHp, EditKey::hp,     EditKey::combat,    EditKey::intellect,
                                EditKey::negotiation, EditKey::loyalty, EditKey::troops, EditKey::affection,
                                EditKey::speed};
  // Values the character lacks are skipped and keep their stored numbers. The item is not in the
  // order, so it never changes here.
  for (EditKey key : kOrder) {
    if (!CharacterHas(character, key)) continue;
    WriteEditValue(image, character, key, RangeOf(image, character, key).max);
  }
}

void MaxAllCharacters(SaveImage& image) {
  for (int character = 0; character < kCharacterCount; ++character) MaxCharacter(image, character);
}

void RecoverAllHp(SaveImage& image) {
  for (int character = 0; character < kCharacterCount; ++character) {
    // Characters 7 to 9 lack hp, so only 0 to 6 are touched.
    if (!CharacterHas(character, EditKey::hp) || !CharacterHas(character, EditKey::maxHp)) continue;
    WriteEditValue(image, character, EditKey::hp, ReadEditValue(image, character, EditKey::maxHp));
  }
}

void MaxWorld(SaveImage& image) {
  constexpr EditKey kDevelopment[] = {EditKey::land,     EditKey::development, EditKey::commerce, EditKey::military,
                                      EditKey::magic,    EditKey::support,     EditKey::publicOrder};
  // Each development rule's max is 255; year, month, day, funds and population are not in the
  // list.
  for (EditKey key : kDevelopment) WriteEditValue(image, kWorldTarget, key, RuleOf(key).max);
}

}  // namespace datafiles
