// Character selection: the ten buttons, what each shows and hides, the store that every
// switch makes, and the item box.
#include <string>
#include <vector>

#include "editor/form/form_test_support.h"

namespace editor::testing {
namespace {

using datafiles::CharacterRef;
using testsupport::DefaultSampleSave;
using testsupport::SampleSave;

class CharacterSelection : public FormTest {
 protected:
  void OpenSample(const SampleSave& save = DefaultSampleSave()) {
    Open(WriteSave("Data001.dat", save));
    ASSERT_TRUE(form->Session().dataLoaded);
    ASSERT_EQ(backend.Messages().size(), 0u);
  }
  // "1" for a shown pair, "." for a hidden one, for pairs 1 to 9, then the item box.
  std::string Visibility() const {
    std::string s;
    for (int n = 1; n <= 9; ++n) {
      EXPECT_EQ(form->MaskEdit(n).Visible(), form->UpDown(n).Visible()) << n;
      s += form->UpDown(n).Visible() ? '1' : '.';
    }
    return s + ' ' + (form->ComboBox.Visible() ? '1' : '.');
  }
};

TEST_F(CharacterSelection, EachButtonShowsItsCharacterAndHidesWhatItLacks) {
  OpenSample();
  EXPECT_TRUE(form->SpeedButton1.Down());
  EXPECT_EQ(Visibility(), "1111111.1 1");

  struct Case {
    int button;
    const char* visible;
  };
  // Each button after one that hides something: everything comes back first.
  const Case cases[] = {{8, ".......11 ."}, {2, "111111111 1"}, {9, ".1111.11. ."},
                        {3, "111111111 1"}, {10, ".......1. ."}, {4, "111111111 1"},
                        {1, "1111111.1 1"}, {5, "111111111 1"}, {6, "111111111 1"},
                        {7, "111111111 1"}, {10, ".......1. ."}, {8, ".......11 ."},
                        {9, ".1111.11. ."}, {1, "1111111.1 1"}};
  const SampleSave sample = DefaultSampleSave();
  for (const Case& c : cases) {
    backend.Press(form->SpeedButton(c.button));
    const int character = c.button - 1;
    EXPECT_EQ(Visibility(), c.visible) << "button " << c.button;
    EXPECT_EQ(form->Session().currentCharacter, character);
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(form->SpeedButton(k).Down(), k == c.button);
    // Hidden pairs are filled all the same.
    const testsupport::SampleCharacter& s = sample.characters[size_t(character)];
    EXPECT_EQ(form->MaskEdit1.Text(), std::to_string(s.hp)) << "button " << c.button;
    EXPECT_EQ(form->MaskEdit8.Text(), std::to_string(s.affection)) << "button " << c.button;
    EXPECT_EQ(form->UpDown9.Position(), s.speed) << "button " << c.button;
    // The labels are never hidden.
    for (int n = 1; n <= 21; ++n) EXPECT_TRUE(form->Label(n).Visible());
  }
}

TEST_F(CharacterSelection, WithoutAFileAButtonOnlyGoesDown) {
  PasteOver(form->MaskEdit3, "42");
  backend.Press(form->SpeedButton5);
  EXPECT_TRUE(form->SpeedButton5.Down());
  EXPECT_EQ(form->Session().currentCharacter, 0);
  EXPECT_EQ(form->MaskEdit3.Text(), "42");
  EXPECT_EQ(form->MaskEdit1.Text(), "");
  EXPECT_EQ(Visibility(), "111111111 1");
}

TEST_F(CharacterSelection, TheKeyboardReachesAndPressesAButtonAndAClickLeavesTheFocus) {
  OpenSample();
  // A click on a button switches the character; the focus stays in the box.
  backend.ClickInto(form->MaskEdit3);
  backend.Press(form->SpeedButton4);
  EXPECT_TRUE(form->SpeedButton4.Down());
  EXPECT_TRUE(form->MaskEdit3.Focused());

  // Tab from the last box reaches the first button; the space bar presses the focused one,
  // which keeps the focus.
  PasteOver(form->MaskEdit3, "99");
  backend.ClickInto(form->MaskEdit21);
  EXPECT_EQ(backend.PressTab(*form), &form->SpeedButton1);
  EXPECT_EQ(backend.PressTab(*form), &form->SpeedButton2);
  backend.PressSpace(*form);
  EXPECT_TRUE(form->SpeedButton2.Down());
  EXPECT_TRUE(form->SpeedButton2.Focused());
  EXPECT_EQ(ImageField(*form, 3, CharacterRef::combat), 99);  // character 4's edit was stored
  EXPECT_EQ(form->MaskEdit3.Text(), "31");
}

TEST_F(CharacterSelection, SwitchingStoresTheShownCharacterFirst) {
  OpenSample();
  PasteOver(form->MaskEdit3, "99");                       // combat of character 0
  ASSERT_TRUE(backend.ClickSpin(form->UpDown2, ui::TUDBtnType::btNext));  // maxHp 100 -> 101
  EXPECT_EQ(ImageField(*form, 0, CharacterRef::combat), 30);  // not stored yet

  backend.Press(form->SpeedButton2);
  EXPECT_EQ(form->MaskEdit3.Text(), "31");
  EXPECT_EQ(ImageField(*form, 0, CharacterRef::combat), 99);
  EXPECT_EQ(ImageField(*form, 0, CharacterRef::maxHp), 101);
  EXPECT_EQ(ImageField(*form, 0, CharacterRef::hp), 90);

  backend.Press(form->SpeedButton1);
  EXPECT_EQ(form->MaskEdit3.Text(), "99");
  EXPECT_EQ(form->MaskEdit2.Text(), "101");

  // Pressing the button that is down stores and shows the same character again.
  PasteOver(form->MaskEdit4, "77");
  backend.Press(form->SpeedButton1);
  EXPECT_TRUE(form->SpeedButton1.Down());
  EXPECT_EQ(form->MaskEdit4.Text(), "77");
  EXPECT_EQ(ImageField(*form, 0, CharacterRef::intellect), 77);
  // Character 1 kept what the switch stored, and its weapon code is never written.
  EXPECT_EQ(ImageField(*form, 1, CharacterRef::combat), 31);
  EXPECT_EQ(ImageField(*form, 1, CharacterRef::weaponCode), 1);
}

// A file whose hp is above its maxHp shows hp at maxHp, and the next store writes that.
TEST_F(CharacterSelection, HpAboveMaxHpInTheFileIsShownAndStoredAtMaxHp) {
  SampleSave save = DefaultSampleSave();
  save.characters[3].maxHp = 150;
  save.characters[3].hp = 200;
  OpenSample(save);
  backend.Press(form->SpeedButton4);
  EXPECT_EQ(form->MaskEdit1.Text(), "150");
  EXPECT_EQ(form->UpDown1.Position(), 150);
  backend.Press(form->SpeedButton1);
  EXPECT_EQ(ImageField(*form, 3, CharacterRef::hp), 150);
}

// Stored values outside a pair's range: the box shows what the spin holds, and that is what
// is stored, also where the low 16 bits of the value say something else (65636 = 0x10064).
TEST_F(CharacterSelection, BoxesShowExactlyWhatWillBeStored) {
  SampleSave save = DefaultSampleSave();
  testsupport::SampleCharacter& c = save.characters[1];
  c.maxHp = 65636;
  c.hp = 65636;
  c.combat = 65636;
  c.intellect = -65436;  // low 16 bits: 100
  c.negotiation = -1;
  c.loyalty = 256;
  c.troops = INT32_MAX;
  c.affection = INT32_MIN;
  c.speed = 65535;
  OpenSample(save);
  backend.Press(form->SpeedButton2);

  const char* const shown[10] = {"", "255", "255", "255", "0", "0", "255", "255", "0", "255"};
  for (int n = 1; n <= 9; ++n) {
    EXPECT_EQ(form->MaskEdit(n).Text(), shown[n]) << n;
    EXPECT_EQ(std::to_string(form->UpDown(n).Position()), shown[n]) << n;
  }
  backend.Press(form->SpeedButton3);
  const CharacterRef refs[10] = {CharacterRef::weaponCode, CharacterRef::hp,      CharacterRef::maxHp,
                                 CharacterRef::combat,     CharacterRef::intellect, CharacterRef::negotiation,
                                 CharacterRef::loyalty,    CharacterRef::troops,  CharacterRef::affection,
                                 CharacterRef::speed};
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(std::to_string(ImageField(*form, 1, refs[n])), shown[n]) << n;
}

TEST_F(CharacterSelection, ItemBoxShowsTheWeaponAndTheItem) {
  SampleSave save = DefaultSampleSave();
  save.characters[1].weaponCode = 3;
  save.characters[1].itemIndex = -1;
  save.characters[2].weaponCode = 6;
  save.characters[2].itemIndex = 20;
  save.characters[3].weaponCode = 2;
  save.characters[3].itemIndex = 0;  // a weapon's name as the item
  OpenSample(save);

  struct Case {
    int button;
    const char* entry0;
    const char* text;
  };
  const Case cases[] = {
      {1, "魔剣ギルガザムネ", "賢者の石"},
      {2, "ガムダムハンマー", ""},
      {3, "サマンサのホウキ", ""},
      {4, "超弩級ハリセン", "魔剣ギルガザムネ"},
  };
  for (const Case& c : cases) {
    backend.Press(form->SpeedButton(c.button));
    ASSERT_EQ(form->ComboBox.Items().size(), 9u);
    EXPECT_EQ(form->ComboBox.Items()[0], Sjis(c.entry0)) << c.button;
    EXPECT_EQ(form->ComboBox.Items()[1], Sjis("賢者の石")) << c.button;
    EXPECT_EQ(form->ComboBox.Items()[8], "") << c.button;
    EXPECT_EQ(form->ComboBox.Text(), Sjis(c.text)) << c.button;
  }
}

// The item box's text decides the item and its four bonuses at every store.
TEST_F(CharacterSelection, StoreTakesTheItemFromTheBoxText) {
  SampleSave save = DefaultSampleSave();
  save.characters[1].itemIndex = -1;
  save.characters[1].itemBonus = {5, 5, 5, 5};  // bonuses read from the file are not kept
  save.characters[1].weaponCode = 4;            // 妖刀不知火
  OpenSample(save);

  enum Action { Keep, TypeOver, Choose };
  struct Case {
    Action action;
    const char* text;  // typed text, or the list entry's number
    int32_t itemIndex;
    std::array<int32_t, 4> bonuses;
  };
  const Case cases[] = {
      {Keep, "", -1, {0, 0, 0, 0}},
      {Choose, "1", 7, {0, 0, 20, 0}},                   // 賢者の石
      {Choose, "0", 1, {0, 40, 0, 0}},                   // the weapon, 妖刀不知火
      {Choose, "8", -1, {0, 0, 0, 0}},                   // the empty entry
      {TypeOver, "  古文書 ", 10, {0, 0, 10, 0}},          // ASCII blanks are trimmed
      {TypeOver, "　古文書", -1, {0, 0, 0, 0}},            // the full-width space is not
      {TypeOver, "魔剣ギルガザムネ", 0, {20, 30, 20, 0}},  // another character's weapon
      {TypeOver, "破壊神の像", 13, {0, 10, 0, 0}},
      {TypeOver, "古文", -1, {0, 0, 0, 0}},
      {TypeOver, "ｺﾌﾞﾝｼｮ", -1, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    backend.Press(form->SpeedButton2);
    switch (c.action) {
      case Keep:
        break;
      case TypeOver:
        backend.SelectAll(form->ComboBox);
        backend.TypeText(form->ComboBox, Sjis(c.text));
        break;
      case Choose:
        backend.ChooseComboItem(form->ComboBox, size_t(std::stoi(c.text)));
        break;
    }
    backend.Press(form->SpeedButton1);  // stores character 1
    EXPECT_EQ(ImageField(*form, 1, CharacterRef::itemIndex), c.itemIndex) << c.text;
    const std::array<int32_t, 4> bonuses = {
        ImageField(*form, 1, CharacterRef::itemBonus1), ImageField(*form, 1, CharacterRef::itemBonus2),
        ImageField(*form, 1, CharacterRef::itemBonus3), ImageField(*form, 1, CharacterRef::itemBonus4)};
    EXPECT_EQ(bonuses, c.bonuses) << c.text;
    EXPECT_EQ(ImageField(*form, 1, CharacterRef::weaponCode), 4) << c.text;
  }
}

// A weapon code without a name (7 or more) clears entry 0 of the list, and the box still
// shows the character's own item: a store never hands one character's item to another.
TEST_F(CharacterSelection, UnnamedWeaponKeepsTheCharactersOwnItem) {
  SampleSave save = DefaultSampleSave();
  save.characters[0].itemIndex = 7;  // 賢者の石
  save.characters[1].weaponCode = 7;
  save.characters[1].itemIndex = 12;  // 守りの護符
  save.characters[2].weaponCode = -1;
  save.characters[2].itemIndex = -1;
  save.characters[7].weaponCode = 9;  // item box hidden for character 7
  save.characters[7].itemIndex = 9;   // 結界石
  save.characters[9].weaponCode = 100;
  save.characters[9].itemIndex = 30;
  OpenSample(save);

  backend.Press(form->SpeedButton2);
  EXPECT_EQ(form->ComboBox.Items()[0], "");
  EXPECT_EQ(form->ComboBox.Text(), Sjis("守りの護符"));
  backend.Press(form->SpeedButton3);
  EXPECT_EQ(form->ComboBox.Items()[0], "");
  EXPECT_EQ(form->ComboBox.Text(), "");
  EXPECT_EQ(ImageField(*form, 1, CharacterRef::itemIndex), 12);
  EXPECT_EQ(ImageField(*form, 1, CharacterRef::itemBonus1), 10);

  backend.Press(form->SpeedButton1);
  EXPECT_EQ(ImageField(*form, 2, CharacterRef::itemIndex), -1);
  backend.Press(form->SpeedButton8);
  EXPECT_FALSE(form->ComboBox.Visible());
  EXPECT_EQ(form->ComboBox.Text(), Sjis("結界石"));
  backend.Press(form->SpeedButton10);
  EXPECT_EQ(ImageField(*form, 7, CharacterRef::itemIndex), 9);
  EXPECT_EQ(ImageField(*form, 7, CharacterRef::itemBonus1), 20);
  EXPECT_EQ(form->ComboBox.Text(), "");
  backend.Press(form->SpeedButton1);
  EXPECT_EQ(ImageField(*form, 9, CharacterRef::itemIndex), -1);
  EXPECT_EQ(ImageField(*form, 0, CharacterRef::itemIndex), 7);
  for (int k : {1, 2, 7, 9}) EXPECT_EQ(ImageField(*form, k, CharacterRef::weaponCode), save.characters[size_t(k)].weaponCode);
}

}  // namespace
}  // namespace editor::testing
