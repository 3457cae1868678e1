// One character at a time: the ten character buttons, moving a character's fields between
// the image and the pairs and the item box, and hiding what a character does not have.
#include <algorithm>
#include <string>

#include "datafiles/character_fields.h"
#include "datafiles/edit_rules.h"
#include "editor/form/ufb_edit.h"

namespace editor {
namespace {

using datafiles::CharacterRef;

// The pairs 1-9 are the boxes MaskEdit1-9: the edit rules name each one's field. maxHp comes
// before hp, so that hp is held against this character's maxHp.
constexpr int kShowOrder[] = {2, 1, 3, 4, 5, 6, 7, 8, 9};
constexpr int kFirstPair = 1, kLastPair = 9;

CharacterRef FieldOfPair(int pair) { return datafiles::RuleOfBox(pair).ref; }

}  // namespace

void TForm1::BuildCharacterFieldTable() { table_.Build(*image_); }

void TForm1::ShowCharacter(int n) {
  if (session_.firstSelectDone) StoreCharacter();
  session_.currentCharacter = n;
  characterShown_[size_t(n)] = true;  // from now on Save writes its values as shown
  ShowAllCharacterFields();

  for (const int pair : kShowOrder) ShowInPair(pair, table_.Get(n, FieldOfPair(pair)));

  // The item box always shows this character's own item, also for a weapon code without a
  // name, so that the next store gives the character back what it had. Entry 0 of the list
  // names the character's weapon, or is empty when the code names none.
  const auto weaponCode = static_cast<uint32_t>(table_.Get(n, CharacterRef::weaponCode));
  ComboBox.SetItem(0, datafiles::ItemListFor(static_cast<int32_t>(weaponCode))[0]);
  const auto itemIndex = static_cast<uint32_t>(table_.Get(n, CharacterRef::itemIndex));
  ComboBox.SetText(datafiles::ItemNameForIndex(itemIndex).value_or(std::string()));
  ShowItemEntry();
}

void TForm1::ShowItemEntry() {
  // The arrow keys go on from the entry of the item the box shows: the character's own
  // weapon's, an item's, the last (blank) one for no item, and none (-1) for a text that
  // names no entry (another character's weapon, a name the rules do not know).
  const std::string& text = ComboBox.Text();
  const datafiles::ItemChoice choice = datafiles::ItemChoiceFromText(text);
  const bool blank = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
  const int32_t weaponCode = ImageHeld() ? table_.Get(session_.currentCharacter, CharacterRef::weaponCode) : -1;
  ComboBox.SetItemIndex(choice.itemIndex < 0 && !blank ? -1 : datafiles::ItemListEntry(weaponCode, choice.itemIndex));
}

void TForm1::ShowAllCharacterFields() {
  for (int pair = 1; pair <= 9; ++pair) SetPairVisible(pair, true);
  ComboBox.SetVisible(true);
}

void TForm1::StoreCharacter() { StoreCharacterInto(table_); }

void TForm1::StoreCharacterInto(datafiles::CharacterFieldTable& table) const {
  const int n = session_.currentCharacter;
  for (int pair = kFirstPair; pair <= kLastPair; ++pair) table.Set(n, FieldOfPair(pair), UpDown(pair).Position());
  // weaponCode is never written. The item comes from the box's text, hidden or not.
  table.StoreItem(n, datafiles::ItemChoiceFromText(ComboBox.Text()));
}

void TForm1::SetPairVisible(int n, bool visible) {
  ui::TUpDown& spin = UpDown(n);
  spin.SetVisible(visible);
  MaskEdit(n).SetVisible(spin.Visible());
}

// Button k shows character k-1, then hides the pairs and the item box that character lacks
// (the game's rules say which), in pair order.
void TForm1::SelectCharacter(int k) {
  if (!ImageHeld()) return;
  const int character = k - 1;
  ShowCharacter(character);
  for (const datafiles::EditRule& rule : datafiles::EditRules()) {
    if (rule.world || datafiles::CharacterHas(character, rule.key)) continue;
    if (rule.key == datafiles::EditKey::item)
      ComboBox.SetVisible(false);
    else
      SetPairVisible(rule.box, false);
  }
}

void TForm1::SpeedButton1Click(ui::TObject*) { SelectCharacter(1); }
void TForm1::SpeedButton2Click(ui::TObject*) { SelectCharacter(2); }
void TForm1::SpeedButton3Click(ui::TObject*) { SelectCharacter(3); }
void TForm1::SpeedButton4Click(ui::TObject*) { SelectCharacter(4); }
void TForm1::SpeedButton5Click(ui::TObject*) { SelectCharacter(5); }
void TForm1::SpeedButton6Click(ui::TObject*) { SelectCharacter(6); }
void TForm1::SpeedButton7Click(ui::TObject*) { SelectCharacter(7); }
void TForm1::SpeedButton8Click(ui::TObject*) { SelectCharacter(8); }
void TForm1::SpeedButton9Click(ui::TObject*) { SelectCharacter(9); }
void TForm1::SpeedButton10Click(ui::TObject*) { SelectCharacter(10); }

}  // namespace editor
