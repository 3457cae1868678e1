// The 編集 menu: undo and redo, the maximum commands and the list of changes, driven as a
// person would.
#include <string>
#include <vector>

#include "datafiles/edit_rules.h"
#include "editor/form/changes_dialog.h"
#include "editor/form/form_test_support.h"

namespace editor::testing {
namespace {

using datafiles::CharacterRef;

class EditTest : public FormTest {
 protected:
  void OpenSample(const testsupport::SampleSave& save = testsupport::DefaultSampleSave()) {
    path = WriteSave("Data001.dat", save);
    testsupport::WriteText(dir / "PlayList.dat", testsupport::PlayListText(10));
    Open(path);
    ASSERT_NE(form->Image(), nullptr);
  }
  std::string Text(int box) const { return form->MaskEdit(box).Text(); }
  // Selects the whole box and types `text`, one keystroke a character.
  void TypeOver(int box, const std::string& text) {
    backend.SelectAll(form->MaskEdit(box));
    backend.TypeText(form->MaskEdit(box), text);
  }
  bool Undo() { return backend.ChooseMenu(form->KU1); }
  bool Redo() { return backend.ChooseMenu(form->KY1); }
  // The list of changes as the dialog shows it, one "対象 項目 変更前 → 変更後" line a row,
  // after its count text.
  std::vector<std::string> DialogLines() {
    std::vector<std::string> lines;
    backend.AnswerModal([&](ui::TForm& shown) {
      auto& dialog = static_cast<TChangesDialog&>(shown);
      lines.push_back(base::Utf8FromSjis(dialog.CountLabel.Caption()));
      for (const auto& row : dialog.List.Rows())
        lines.push_back(base::Utf8FromSjis(row.at(0) + " " + row.at(1) + " " + row.at(2)) + " → " +
                        base::Utf8FromSjis(row.at(3)));
      backend.Click(dialog.CloseButton);
    });
    EXPECT_TRUE(backend.ChooseMenu(form->KL1));
    EXPECT_EQ(backend.PendingModalAnswers(), 0u);
    return lines;
  }

  base::Path path;
};

TEST_F(EditTest, MenuItemsAreEnabledWhileASaveIsHeldAndUndoRedoWhileTheyHaveAStep) {
  const auto enabled = [&] {
    std::string s;
    for (ui::TMenuItem* item : {&form->KU1, &form->KY1, &form->KMC1, &form->KMA1, &form->KRH1, &form->KMW1, &form->KL1})
      s += item->Enabled() ? '1' : '0';
    return s;
  };
  EXPECT_EQ(enabled(), "0000000");
  EXPECT_FALSE(backend.PressShortCut('Z'));
  OpenSample();
  EXPECT_EQ(enabled(), "0011111");
  TypeOver(3, "7");
  EXPECT_EQ(enabled(), "1011111");
  EXPECT_TRUE(backend.PressShortCut('Z'));  // Ctrl+Z is 元に戻す
  EXPECT_EQ(enabled(), "0111111");
  EXPECT_TRUE(backend.PressShortCut('Y'));
  EXPECT_EQ(enabled(), "1011111");
  EXPECT_EQ(Text(3), "7");

  // A file that is no save releases the held one: everything off again.
  const base::Path junk = dir / "Data002.dat";
  testsupport::WriteBytes(junk, std::vector<uint8_t>(2000, 0));
  backend.AnswerMessageBox(ui::kIdNo);  // the unsaved change: not saved
  Open(junk);
  NextMessage();
  NextMessage();
  EXPECT_EQ(enabled(), "0000000");
}

TEST_F(EditTest, TheHpTrapIsTakenBackInOneStep) {
  OpenSample();  // character 0: maxHp 100, hp 90
  TypeOver(2, "255");  // maxHp 2 caps hp at 2 on the way
  EXPECT_EQ(Text(2), "255");
  EXPECT_EQ(Text(1), "2");
  EXPECT_EQ(form->UndoCount(), 1u);

  backend.ClickInto(form->MaskEdit(5));  // the focus elsewhere
  ASSERT_TRUE(Undo());
  EXPECT_EQ(Text(2), "100");
  EXPECT_EQ(Text(1), "90");
  EXPECT_EQ(form->UpDown1.Max(), 100);
  EXPECT_TRUE(form->MaskEdit2.Focused());
  EXPECT_FALSE(form->HasUnsavedChanges());

  ASSERT_TRUE(Redo());
  EXPECT_EQ(Text(2), "255");
  EXPECT_EQ(Text(1), "2");
}

TEST_F(EditTest, WhatMakesOneStep) {
  OpenSample();
  // A burst of typing in one box is one step, also across texts the rules rewrite.
  TypeOver(3, "12");
  backend.TypeText(form->MaskEdit3, "x");
  EXPECT_EQ(form->UndoCount(), 1u);
  // Leaving the box ends the burst, even when the focus comes back.
  backend.ClickInto(form->MaskEdit4);
  backend.ClickInto(form->MaskEdit3);
  TypeOver(3, "5");
  EXPECT_EQ(form->UndoCount(), 2u);
  // Each spin click is a step, and ends a burst in its own box.
  ASSERT_TRUE(backend.ClickSpin(form->UpDown3, ui::TUDBtnType::btNext));
  ASSERT_TRUE(backend.ClickSpin(form->UpDown3, ui::TUDBtnType::btNext));
  EXPECT_EQ(Text(3), "7");
  EXPECT_EQ(form->UndoCount(), 4u);
  // Each item choice is a step.
  backend.ChooseComboItem(form->ComboBox, 4);
  backend.ChooseComboItem(form->ComboBox, 5);
  EXPECT_EQ(form->UndoCount(), 6u);
  // A text that reads as the value already there changes nothing: no step.
  TypeOver(4, "040");
  EXPECT_EQ(form->UndoCount(), 6u);
  // A character shown is no step.
  backend.Press(form->SpeedButton3);
  EXPECT_EQ(form->UndoCount(), 6u);
}

TEST_F(EditTest, OneItemChoiceIsOneStep) {
  OpenSample();
  const auto item = [&] { return base::Utf8FromSjis(form->ComboBox.Text()); };
  // The list's current entry is the item shown (character 0: 賢者の石, entry 1): ↓ in the
  // closed box goes on from there, and each arrow key with the list closed is a choice.
  EXPECT_EQ(form->ComboBox.ItemIndex(), 1);
  backend.ClickInto(form->ComboBox);
  ASSERT_TRUE(backend.PressComboArrow(form->ComboBox, true));
  EXPECT_EQ(item(), "エビスのうちわ");
  ASSERT_TRUE(backend.PressComboArrow(form->ComboBox, true));
  EXPECT_EQ(form->UndoCount(), 2u);
  // Walking the open list by keys is one choice: the entry taken when the list closes.
  backend.DropDownCombo(form->ComboBox);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(backend.PressComboArrow(form->ComboBox, true));
  backend.CloseComboList(form->ComboBox);
  EXPECT_EQ(item(), "破壊神の像");
  EXPECT_EQ(form->UndoCount(), 3u);
  // Walked away and back again: no choice at all.
  backend.DropDownCombo(form->ComboBox);
  ASSERT_TRUE(backend.PressComboArrow(form->ComboBox, false));
  ASSERT_TRUE(backend.PressComboArrow(form->ComboBox, true));
  backend.CloseComboList(form->ComboBox);
  EXPECT_EQ(form->UndoCount(), 3u);

  ASSERT_TRUE(Undo());
  EXPECT_EQ(item(), "結界石");
  ASSERT_TRUE(Undo());
  ASSERT_TRUE(Undo());
  EXPECT_EQ(item(), "賢者の石");
  // The list follows the item the undo brought back.
  EXPECT_EQ(form->ComboBox.ItemIndex(), 1);
  ASSERT_TRUE(backend.PressComboArrow(form->ComboBox, true));
  EXPECT_EQ(item(), "エビスのうちわ");
  // Another character's item: its entry (character 8 has none: the last, empty entry).
  backend.Press(form->SpeedButton9);
  EXPECT_EQ(form->ComboBox.ItemIndex(), 8);
}

// Esc in the open list takes nothing: the item shown when it opened comes back, with no step
// and no change.
TEST_F(EditTest, EscInTheOpenItemListKeepsTheItemShownBefore) {
  OpenSample();
  const auto item = [&] { return base::Utf8FromSjis(form->ComboBox.Text()); };
  backend.Press(form->SpeedButton2);  // character 1: エビスのうちわ, entry 2
  backend.ClickInto(form->ComboBox);
  backend.DropDownCombo(form->ComboBox);
  ASSERT_TRUE(backend.PressComboArrow(form->ComboBox, true));
  ASSERT_TRUE(backend.PressComboArrow(form->ComboBox, true));
  EXPECT_EQ(item(), "古文書");
  backend.CancelComboList(form->ComboBox);
  EXPECT_EQ(item(), "エビスのうちわ");
  EXPECT_EQ(form->ComboBox.ItemIndex(), 2);
  EXPECT_EQ(form->UndoCount(), 0u);
  EXPECT_FALSE(form->HasUnsavedChanges()) << "the sample's bonuses brought into range, nothing else";
  // ↓ then goes on from the item shown.
  ASSERT_TRUE(backend.PressComboArrow(form->ComboBox, true));
  EXPECT_EQ(item(), "結界石");
  EXPECT_EQ(form->UndoCount(), 1u);
}

// The list's current entry is the entry of the item shown: none for a text no entry names
// (another character's weapon, an unknown name), where ↓ goes to the first entry; the item's
// entry once its exact name is typed; the blank last entry for no item, where ↓ does nothing.
TEST_F(EditTest, TheItemListsCurrentEntryFollowsTheItemShown) {
  testsupport::SampleSave save = testsupport::DefaultSampleSave();
  save.characters[1].itemIndex = datafiles::WeaponNameMap[2];  // character 2's weapon, 超弩級ハリセン
  OpenSample(save);
  const auto item = [&] { return base::Utf8FromSjis(form->ComboBox.Text()); };
  backend.Press(form->SpeedButton7);  // character 6: 破壊神の像, entry 7
  EXPECT_EQ(form->ComboBox.ItemIndex(), 7);
  backend.ClickInto(form->ComboBox);
  ASSERT_TRUE(backend.PressComboArrow(form->ComboBox, true));
  EXPECT_EQ(item(), "");
  EXPECT_EQ(form->ComboBox.ItemIndex(), 8);
  EXPECT_FALSE(backend.PressComboArrow(form->ComboBox, true)) << "↓ on the last entry";
  EXPECT_EQ(form->UndoCount(), 1u);

  backend.Press(form->SpeedButton2);  // character 1: a weapon its list does not have
  EXPECT_EQ(item(), "超弩級ハリセン");
  EXPECT_EQ(form->ComboBox.ItemIndex(), -1);
  backend.ClickInto(form->ComboBox);
  ASSERT_TRUE(backend.PressComboArrow(form->ComboBox, true));
  EXPECT_EQ(item(), "降魔の杖") << "its own weapon, the first entry";

  const struct {
    const char* typed;
    int entry;
  } typed[] = {{"古文書", 4}, {"古文", -1}, {" 結界石 ", 3}, {"降魔の杖", 0}, {"超弩級ハリセン", -1}, {"", 8}};
  for (const auto& t : typed) {
    SCOPED_TRACE(t.typed);
    backend.SelectAll(form->ComboBox);
    if (*t.typed == '\0')
      backend.Backspace(form->ComboBox);
    else
      backend.TypeText(form->ComboBox, base::SjisFromUtf8(t.typed));
    EXPECT_EQ(form->ComboBox.ItemIndex(), t.entry);
  }
  ASSERT_FALSE(backend.PressComboArrow(form->ComboBox, true));
  ASSERT_TRUE(backend.PressComboArrow(form->ComboBox, false));
  EXPECT_EQ(item(), "破壊神の像");
}

TEST_F(EditTest, ChoosingTheItemShownLeavesTypingOneBurst) {
  OpenSample();
  backend.ChooseComboItem(form->ComboBox, 1);  // 賢者の石, already shown: no change
  EXPECT_EQ(form->UndoCount(), 0u);
  backend.SelectAll(form->ComboBox);
  backend.TypeText(form->ComboBox, "ab");
  EXPECT_EQ(form->UndoCount(), 1u);
  ASSERT_TRUE(Undo());
  EXPECT_EQ(base::Utf8FromSjis(form->ComboBox.Text()), "賢者の石");
}

TEST_F(EditTest, ASpinClickSelectsItsBoxWhereverTheFocusWas) {
  OpenSample();
  for (const bool focusedBefore : {false, true}) {
    SCOPED_TRACE(focusedBefore ? "focus in the box" : "focus elsewhere");
    TypeOver(4, "40");
    backend.ClickInto(focusedBefore ? form->MaskEdit4 : form->MaskEdit5);  // the caret at the end
    ASSERT_TRUE(backend.ClickSpin(form->UpDown4, ui::TUDBtnType::btNext));
    EXPECT_TRUE(form->MaskEdit4.Focused());
    EXPECT_EQ(form->MaskEdit4.SelText(), "41");
    backend.TypeText(form->MaskEdit4, "7");
    EXPECT_EQ(Text(4), "7");
  }
}

TEST_F(EditTest, UndoShowsTheCharacterItTouchedAndFocusesItsBox) {
  testsupport::SampleSave save = testsupport::DefaultSampleSave();
  for (auto& c : save.characters) ApplyItemRules(c);  // showing a character changes nothing
  OpenSample(save);
  backend.ChooseComboItem(form->ComboBox, 4);  // character 0: 古文書
  TypeOver(3, "99");
  backend.Press(form->SpeedButton4);  // character 3
  TypeOver(5, "1");

  ASSERT_TRUE(Undo());  // character 3's negotiation: still shown
  EXPECT_TRUE(form->SpeedButton4.Down());
  EXPECT_EQ(Text(5), "53");
  ASSERT_TRUE(Undo());  // character 0's combat: character 0 comes back, its box focused
  EXPECT_TRUE(form->SpeedButton1.Down());
  EXPECT_FALSE(form->SpeedButton4.Down());
  EXPECT_EQ(form->Session().currentCharacter, 0);
  EXPECT_FALSE(form->MaskEdit8.Visible());  // as its button shows it
  EXPECT_EQ(Text(3), "30");
  EXPECT_TRUE(form->MaskEdit3.Focused());
  ASSERT_TRUE(Undo());  // the item
  EXPECT_EQ(base::Utf8FromSjis(form->ComboBox.Text()), "賢者の石");
  EXPECT_TRUE(form->ComboBox.Focused());
  EXPECT_FALSE(form->HasUnsavedChanges());

  ASSERT_TRUE(Redo());
  ASSERT_TRUE(Redo());
  ASSERT_TRUE(Redo());
  EXPECT_TRUE(form->SpeedButton4.Down());
  EXPECT_EQ(Text(5), "1");
  backend.Press(form->SpeedButton1);
  EXPECT_EQ(Text(3), "99");
  EXPECT_EQ(base::Utf8FromSjis(form->ComboBox.Text()), "古文書");
}

TEST_F(EditTest, ANewChangeDropsWhatCouldBeDoneAgain) {
  OpenSample();
  TypeOver(3, "1");
  TypeOver(4, "2");
  ASSERT_TRUE(Undo());
  ASSERT_TRUE(Undo());
  EXPECT_EQ(form->RedoCount(), 2u);
  TypeOver(5, "3");
  EXPECT_EQ(form->RedoCount(), 0u);
  EXPECT_FALSE(form->KY1.Enabled());
  EXPECT_FALSE(Redo());
  EXPECT_EQ(Text(3), "30");
}

TEST_F(EditTest, OpenClearsTheHistoryAndSavingDoesNot) {
  OpenSample();
  TypeOver(3, "1");
  ASSERT_TRUE(backend.PressShortCut('S'));  // 上書き保存
  EXPECT_FALSE(form->HasUnsavedChanges());
  EXPECT_EQ(form->UndoCount(), 1u);
  // Taking back a saved change is an unsaved change again: closing asks.
  ASSERT_TRUE(Undo());
  EXPECT_TRUE(form->HasUnsavedChanges());
  EXPECT_EQ(DialogLines(), (std::vector<std::string>{"1 件の変更", "ユキノ 戦闘力 1 → 30"}));

  backend.AnswerMessageBox(ui::kIdNo);
  Open(path);
  EXPECT_EQ(NextMessage(), kSaveChangesQuestion);
  EXPECT_EQ(form->UndoCount(), 0u);
  EXPECT_EQ(form->RedoCount(), 0u);
  EXPECT_EQ(Text(3), "1");  // as saved
}

// A save ends the typing burst: an undo after it goes back to what was saved.
TEST_F(EditTest, ASaveEndsTheTypingBurst) {
  OpenSample();
  TypeOver(3, "5");  // 30 to 5
  ASSERT_TRUE(backend.PressShortCut('S'));  // 上書き保存, the focus still in the box
  ASSERT_TRUE(form->MaskEdit3.Focused());
  backend.TypeText(form->MaskEdit3, "6");
  EXPECT_EQ(Text(3), "56");
  EXPECT_EQ(form->UndoCount(), 2u);
  ASSERT_TRUE(Undo());
  EXPECT_EQ(Text(3), "5");
  EXPECT_FALSE(form->HasUnsavedChanges());
  ASSERT_TRUE(Undo());
  EXPECT_EQ(Text(3), "30");
}

TEST_F(EditTest, KeepsAThousandSteps) {
  OpenSample();
  for (int i = 0; i < 1001; ++i)
    ASSERT_TRUE(backend.ClickSpin(form->UpDown15, i % 2 ? ui::TUDBtnType::btPrev : ui::TUDBtnType::btNext));
  EXPECT_EQ(form->UndoCount(), TForm1::kUndoLimit);
  EXPECT_GE(TForm1::kUndoLimit, 1000u);
  while (form->KU1.Enabled()) ASSERT_TRUE(Undo());
  EXPECT_EQ(Text(15), "12");  // the first click (11 to 12) was let go
}

TEST_F(EditTest, MaxCommandsAndEachUndoneInOneStep) {
  testsupport::SampleSave save = testsupport::DefaultSampleSave();
  for (auto& c : save.characters) ApplyItemRules(c);
  OpenSample(save);
  backend.Press(form->SpeedButton9);  // character 8: no hp, no loyalty, no speed, no item

  ASSERT_TRUE(backend.ChooseMenu(form->KMC1));
  EXPECT_EQ(Text(2), "255");
  EXPECT_EQ(Text(3), "255");
  EXPECT_EQ(Text(8), "255");
  EXPECT_EQ(Text(1), "130");  // hidden and not had: as it was
  EXPECT_EQ(Text(6), "68");
  EXPECT_EQ(form->UndoCount(), 1u);
  EXPECT_EQ(form->Changes().size(), 6u);

  ASSERT_TRUE(backend.ChooseMenu(form->KMA1));
  EXPECT_TRUE(form->SpeedButton9.Down());  // the shown character stays shown
  EXPECT_EQ(form->UndoCount(), 2u);
  backend.Press(form->SpeedButton1);
  EXPECT_EQ(Text(1), "255");
  EXPECT_EQ(Text(2), "255");
  EXPECT_EQ(Text(9), "255");
  EXPECT_EQ(Text(8), "80");  // character 0 has no affection
  EXPECT_EQ(base::Utf8FromSjis(form->ComboBox.Text()), "賢者の石");  // items stay
  ASSERT_TRUE(Undo());
  EXPECT_TRUE(form->SpeedButton9.Down());
  EXPECT_EQ(form->Changes().size(), 6u);  // back to character 8's maximum alone
  ASSERT_TRUE(Undo());
  EXPECT_TRUE(form->Changes().empty());

  backend.Press(form->SpeedButton2);
  TypeOver(2, "200");  // character 1: maxHp 200, hp 2 (capped on the way)
  ASSERT_TRUE(backend.ChooseMenu(form->KRH1));
  EXPECT_EQ(Text(1), "200");
  backend.Press(form->SpeedButton1);
  EXPECT_EQ(Text(1), "100");
  ASSERT_TRUE(Undo());
  EXPECT_TRUE(form->SpeedButton2.Down());
  EXPECT_EQ(Text(1), "2");

  ASSERT_TRUE(backend.ChooseMenu(form->KMW1));
  for (int box : {15, 16, 17, 18, 19, 20, 21}) EXPECT_EQ(Text(box), "255") << box;
  EXPECT_EQ(Text(13), "123456");
  EXPECT_EQ(Text(10), "3");
  EXPECT_TRUE(form->SpeedButton2.Down());
  ASSERT_TRUE(Undo());
  EXPECT_EQ(Text(15), "11");
  EXPECT_EQ(Text(21), "17");
}

TEST_F(EditTest, TheListOfChangesIsTheUnsavedChangesQuestion) {
  testsupport::SampleSave save = testsupport::DefaultSampleSave();
  for (auto& c : save.characters) ApplyItemRules(c);
  save.characters[3].combat = 300;  // out of range: showing it brings it to 255
  OpenSample(save);
  EXPECT_EQ(DialogLines(), std::vector<std::string>{"変更はありません"});
  EXPECT_FALSE(form->HasUnsavedChanges());

  // No edit, one button pressed: Save would write 255, and the list says so. No change of
  // the person's: nothing to ask about.
  backend.Press(form->SpeedButton4);
  EXPECT_FALSE(form->HasUnsavedChanges());
  EXPECT_EQ(DialogLines(), (std::vector<std::string>{"1 件の変更（うち 1 件は範囲外の値の補正）",
                                                      "ヒバリ 戦闘力 300 → 255（補正）"}));

  TypeOver(2, "7");
  backend.ChooseComboItem(form->ComboBox, 8);  // no item
  TypeOver(13, "5");
  TypeOver(10, "1");
  EXPECT_TRUE(form->HasUnsavedChanges());
  EXPECT_EQ(DialogLines(), (std::vector<std::string>{"6 件の変更（うち 1 件は範囲外の値の補正）", "ヒバリ ＨＰ 105 → 7",
                                                      "ヒバリ 最大ＨＰ 130 → 7", "ヒバリ 戦闘力 300 → 255（補正）",
                                                      "ヒバリ アイテム 古文書 → （なし）", "国 年 3 → 1",
                                                      "国 資金 123456 → 5"}));
  backend.AnswerMessageBox(ui::kIdCancel);
  backend.CloseWindow();
  EXPECT_EQ(NextMessage(), kSaveChangesQuestion);
  // Taken back, every change of the person's goes, and so does the question.
  while (form->KU1.Enabled()) ASSERT_TRUE(Undo());
  EXPECT_EQ(form->Changes().size(), 1u);  // the range, which no step made
  EXPECT_FALSE(form->HasUnsavedChanges());
  Open(path);
  EXPECT_EQ(NextMessage(), "(none)");
}

}  // namespace
}  // namespace editor::testing
