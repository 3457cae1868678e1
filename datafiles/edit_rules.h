#pragma once
// The game's editing rules in one table: every value the editor edits, its key (as fbedit
// names it), its label (as the window names it), its range, which characters have it, the
// item list of each character, and the commands that set values to their maximum. The
// window's layout and rules and fbedit both read this table.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/character_fields.h"
#include "datafiles/save_image.h"

namespace datafiles {

// The values, characters' first, in the order a list of changes gives them. They are not the
// stored fields (CharacterRef, in their byte order): a character's weaponCode and item bonuses
// are never edited alone, the item is one value (its index with the bonuses it gives), hp comes
// before maxHp, and the country's values lie outside the character records. A character key's
// field is its rule's `ref`.
enum class EditKey : int {
  // Of each character.
  hp = 0,
  maxHp,
  combat,
  intellect,
  negotiation,
  loyalty,
  troops,
  affection,
  speed,
  item,  // the item box: itemIndex, with the four bonuses that follow it
  // Of the country.
  year,  // as shown: the stored byte plus one
  month,
  day,
  funds,
  population,
  land,
  development,
  commerce,
  military,
  magic,
  support,
  publicOrder,
};
constexpr int kEditKeyCount = 22;
constexpr int kCharacterKeyCount = 10;  // hp ... item

// The country's values are no character's: where a character index is asked for, this.
constexpr int kWorldTarget = -1;

struct EditRule {
  EditKey key;
  const char* name;       // the key fbedit uses ("maxHp", "funds", ...)
  const char* labelUtf8;  // the label ("最大ＨＰ", "資金", ...)
  bool world;             // a country value
  int box;                // the window's box: MaskEditN, 0 for the item box
  int32_t min, max;       // hp: max is the character's maxHp; item: none (see ItemListFor)
  int32_t step;           // what a spin click adds
  CharacterRef ref;       // a character value's field (item: itemIndex)
};

// All 22 rules, in EditKey order.
const std::array<EditRule, kEditKeyCount>& EditRules();
const EditRule& RuleOf(EditKey key);
// The rule of the window's box MaskEditN (N 1-21), or of the item box (0).
const EditRule& RuleOfBox(int box);
// The rule of a key as fbedit names it; nullopt for an unknown name. `world` picks the
// country's keys or a character's.
std::optional<EditKey> EditKeyFromName(std::string_view name, bool world);
// The label in Shift-JIS.
std::string EditLabel(EditKey key);
bool IsWorldKey(EditKey key);

// Whether `character` (0-9) has the value: the boxes the window shows for it. Character 0
// has no affection; 7 has only affection and speed; 8 has maxHp, combat, intellect,
// negotiation, troops and affection; 9 only affection; 1 to 6 have everything.
bool CharacterHas(int character, EditKey key);

// The item box's list for a character with `weaponCode` (Shift-JIS): its weapon's name (empty
// when the code names none), the seven items, and "" for no item.
std::vector<std::string> ItemListFor(int32_t weaponCode);
// The entry of that list that names the item `itemIndex` as the item box shows it: the
// weapon's entry for the character's own weapon, the last ("") for no item or an index that
// names none, -1 for another weapon.
int ItemListEntry(int32_t weaponCode, int32_t itemIndex);

// --- Values in an image (which must hold save data) ---

// A value as the editor shows it: the stored number; the year one more than its byte; the
// item its itemIndex. `character` is 0-9, or kWorldTarget for a country value.
int32_t ReadEditValue(const SaveImage& image, int character, EditKey key);
// The range the value must lie in now (hp: 0 to this character's maxHp as the window shows
// it, so never above 255).
struct ValueRange {
  int32_t min, max;
};
ValueRange RangeOf(const SaveImage& image, int character, EditKey key);
// The value as the window's box shows it, which is what a save writes once the character has
// been shown: the stored value brought into its range (hp into 0 to the maxHp so shown); the
// item its itemIndex when that names one of the fourteen, else -1 (no item).
int32_t ShownEditValue(const SaveImage& image, int character, EditKey key);
// Whether the item's stored index and bonuses are the ones the item box would store for it
// (an index naming none stores -1 and no bonuses).
bool ItemAsShown(const SaveImage& image, int character);
// Brings every value of `character` (0-9) into range as showing it in the window and storing
// it back does: all nine numbers, had or not, and the item with its own bonuses.
void BringIntoRange(SaveImage& image, int character);
// Writes a value and what the window's rules tie to it, nothing else: maxHp lowers hp to it
// when hp is above it; an item writes its itemIndex and four bonuses (-1: none). A value is
// not checked against its range.
void WriteEditValue(SaveImage& image, int character, EditKey key, int32_t value);

// Text for a value as a list of changes shows it (Shift-JIS): the number, or for the item
// its name ("（なし）" for none). An item whose stored bonuses are not the ones it gives
// shows them after the name.
std::string DisplayEditValue(const SaveImage& image, int character, EditKey key);

// Where the values the editor writes lie in a save, each whole (a character's fields four
// bytes each, the country's values one or four): what an undo step keeps whole.
struct ValueSpan {
  size_t offset, size;
};
const std::vector<ValueSpan>& EditedValueSpans();

// --- The maximum commands ---
// Every value the character has to its range's maximum (maxHp first, then hp to the new
// maxHp); the item stays.
void MaxCharacter(SaveImage& image, int character);
// The same for each of the ten characters.
void MaxAllCharacters(SaveImage& image);
// hp := maxHp for every character that has both, the maxHp its box would show (a stored 300
// gives 255, -5 gives 0).
void RecoverAllHp(SaveImage& image);
// The seven development values to 255; funds, population and the date stay.
void MaxWorld(SaveImage& image);

}  // namespace datafiles
