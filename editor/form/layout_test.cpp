// The window as it stands before any command: the numbers the native layer relies on, the
// keyboard order, the starting state, the menu tree and the dialogs.
#include <set>
#include <string>
#include <vector>

#include "editor/form/form_test_support.h"

namespace editor::testing {
namespace {

using LayoutTest = FormTest;

// Each numbered control has an id of a fixed base plus its number: edit boxes 100+n, labels 500+n,
// spin controls 200+n and character buttons 300+k. Box 7 is therefore 107, with label 507 and spin
// 207. Menu commands take ids in the 1001–1031 span.
TEST_F(LayoutTest, EveryControlAndCommandHasItsFixedNumber) {
  for (int n = 1; n <= 21; ++n) {
    EXPECT_EQ(form->MaskEdit(n).Id(), 100 + n);
    EXPECT_EQ(form->Label(n).Id(), 500 + n);
    // Boxes 13 and 14 are the only ones without a spin control. That is why UpDown(13) is later
    // expected to throw.
    if (n != 13 && n != 14) { EXPECT_EQ(form->UpDown(n).Id(), 200 + n); }
  }
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(form->SpeedButton(k).Id(), 300 + k);
  EXPECT_EQ(form->ComboBox.Id(), 400);
  EXPECT_EQ(form->StatusBar.Id(), 401);
  EXPECT_EQ(form->KO1.Id(), 1001);
  EXPECT_EQ(form->KSL1.Id(), 1006);
  EXPECT_EQ(form->KRD1.Id(), 1007);
  EXPECT_EQ(form->KS1.Id(), 1002);
  EXPECT_EQ(form->KX1.Id(), 1003);
  EXPECT_EQ(form->SmallFont.Id(), 1011);
  EXPECT_EQ(form->LargeFont.Id(), 1012);
  EXPECT_EQ(form->KONN1.Id(), 1021);
  EXPECT_EQ(form->KC1.Id(), 1022);
  EXPECT_EQ(form->KA1.Id(), 1031);
  // A lookup past the controls that exist must throw std::out_of_range rather than hand back some
  // control. Number 13 has no spin, and 22 lies past the 21 boxes.
  EXPECT_THROW(form->UpDown(13), std::out_of_range);
  EXPECT_THROW(form->MaskEdit(22), std::out_of_range);

  // No two components share a number; only the menu bar, the dialogs and the timer have none.
  std::set<int> ids;
  // Id 0 marks a component without a number, and only the four listed may have it. For every other
  // component, insert(...).second turns false on a second use of an id, which reports a duplicate
  // by name and id.
  for (const ui::Component* c : form->Components()) {
    if (c->Id() == 0) {
      EXPECT_TRUE(c == &form->MainMenu1 || c == &form->OpenDialog || c == &form->SaveDialog ||
                  c == &form->FollowTimer)
          << c->Name();
      continue;
    }
    EXPECT_TRUE(ids.insert(c->Id()).second) << c->Name() << " " << c->Id();
  }
}

// The combo box, 21 boxes and 10 buttons make 32 stops. The 33rd press proves the order wraps
// around to ComboBox again.
TEST_F(LayoutTest, TabKeyVisitsTheItemBoxTheBoxesInNumberOrderThenTheCharacterButtons) {
  std::vector<std::string> visited;
  for (int i = 0; i < 33; ++i) visited.push_back(backend.PressTab(*form)->Name());
  std::vector<std::string> expected{"ComboBox"};
  for (int n = 1; n <= 21; ++n) expected.push_back("MaskEdit" + std::to_string(n));
  for (int k = 1; k <= 10; ++k) expected.push_back("SpeedButton" + std::to_string(k));
  expected.push_back("ComboBox");
  EXPECT_EQ(visited, expected);

  // A box reached by the Tab key selects its whole text.
  PasteOver(form->MaskEdit3, "42");
  // Starting from the combo box, three Tab presses land on MaskEdit1, MaskEdit2 and then
  // MaskEdit3.
  form->ComboBox.SetFocus();
  backend.PressTab(*form);
  backend.PressTab(*form);
  backend.PressTab(*form);
  ASSERT_TRUE(form->MaskEdit3.Focused());
  EXPECT_EQ(form->MaskEdit3.SelText(), "42");
}

// Accessible names are compared as Shift-JIS bytes. A spin control carries the same name as the
// box it belongs to, as UpDown2 and MaskEdit2 show.
TEST_F(LayoutTest, ScreenReadersHearWhatEachControlHolds) {
  struct Case {
    const ui::TControl* control;
    const char* name;
  };
  const Case cases[] = {
      {&form->MaskEdit1, "ＨＰ"},   {&form->MaskEdit2, "最大ＨＰ"}, {&form->UpDown2, "最大ＨＰ"},
      {&form->MaskEdit3, "戦闘力"}, {&form->MaskEdit7, "兵力"},     {&form->MaskEdit10, "年"},
      {&form->UpDown10, "年"},      {&form->MaskEdit12, "日"},      {&form->MaskEdit14, "人口"},
      {&form->MaskEdit15, "土地"},  {&form->MaskEdit18, "軍事"},    {&form->UpDown19, "魔法"},
      {&form->MaskEdit21, "治安"},  {&form->ComboBox, "アイテム"},  {&form->SpeedButton1, "キャラクター 1"},
      {&form->SpeedButton10, "キャラクター 10"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.control->AccessibleName(), Sjis(c.name)) << c.control->Name();
  // Boxes missing from the table above must still have some name, even though its text is not
  // checked.
  for (int n = 1; n <= 21; ++n) EXPECT_FALSE(form->MaskEdit(n).AccessibleName().empty()) << n;

  // Once a save is open the buttons go by their captions; a blank one keeps its number.
  testsupport::SampleSave save = testsupport::DefaultSampleSave();
  // Index 2 is the third character, shown on SpeedButton3. Blanking it tests the fallback from an
  // empty caption to the numbered name.
  save.characters[2].nameUtf8 = "";
  Open(WriteSave("Data001.dat", save));
  ASSERT_TRUE(form->Session().dataLoaded);
  EXPECT_EQ(form->SpeedButton1.AccessibleName(), Sjis(save.characters[0].nameUtf8.c_str()));
  EXPECT_EQ(form->SpeedButton3.Caption(), "");
  EXPECT_EQ(form->SpeedButton3.AccessibleName(), Sjis("キャラクター 3"));
}

TEST_F(LayoutTest, StartingState) {
  for (int n = 1; n <= 21; ++n) {
    EXPECT_EQ(form->MaskEdit(n).Text(), "") << n;
    EXPECT_TRUE(form->MaskEdit(n).Visible()) << n;
    // Boxes 13 and 14 take up to 9 characters, and every other box takes 3.
    EXPECT_EQ(form->MaskEdit(n).MaxLength(), n == 13 || n == 14 ? 9 : 3) << n;
    EXPECT_EQ(form->MaskEdit(n).ImeMode(), ui::TImeMode::imDisable) << n;
    EXPECT_TRUE(form->Label(n).Visible()) << n;
  }
  struct Spin {
    int n, min, max, increment, position;
  };
  // Each row gives box number, minimum, maximum, step and starting position. For example, box 12
  // runs 7, 14, 21, 28 in steps of 7 and starts at 7, while box 10 runs 1 to 5.
  for (const Spin& s : {Spin{1, 0, 255, 1, 0}, Spin{2, 0, 255, 1, 0}, Spin{9, 0, 255, 1, 0},
                        Spin{10, 1, 5, 1, 1}, Spin{11, 1, 12, 1, 1}, Spin{12, 7, 28, 7, 7},
                        Spin{15, 0, 255, 1, 0}, Spin{21, 0, 255, 1, 0}}) {
    const ui::TUpDown& spin = form->UpDown(s.n);
    EXPECT_EQ(spin.Min(), s.min) << s.n;
    EXPECT_EQ(spin.Max(), s.max) << s.n;
    EXPECT_EQ(spin.Increment(), s.increment) << s.n;
    EXPECT_EQ(spin.Position(), s.position) << s.n;
  }
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(form->SpeedButton(k).Caption(), "") << k;
    EXPECT_FALSE(form->SpeedButton(k).Down()) << k;
    EXPECT_EQ(form->SpeedButton(k).GroupIndex(), 1) << k;
  }
  EXPECT_EQ(form->ComboBox.Text(), "");
  // There are nine entries: a blank one at each end with the seven item names between them.
  const std::vector<std::string> items{"",
                                       Sjis("賢者の石"),
                                       Sjis("エビスのうちわ"),
                                       Sjis("結界石"),
                                       Sjis("古文書"),
                                       Sjis("ナニワ語の辞典"),
                                       Sjis("守りの護符"),
                                       Sjis("破壊神の像"),
                                       ""};
  EXPECT_EQ(form->ComboBox.Items(), items);
  EXPECT_EQ(form->ComboBox.MaxLength(), 30);
  EXPECT_EQ(form->ComboBox.ImeMode(), ui::TImeMode::imDisable);
  // At (112, 104), widened to a pixel before the character buttons; every item's name shown
  // whole (the window fits the box's font to them).
  EXPECT_EQ(form->ComboBox.Left(), 112);
  EXPECT_EQ(form->ComboBox.Top(), 104);
  // The box's right edge, Left + Width, must end exactly one pixel before SpeedButton5 begins.
  EXPECT_EQ(form->ComboBox.Left() + form->ComboBox.Width(), form->SpeedButton5.Left() - 1);
  EXPECT_EQ(form->ComboBox.Height(), 20);
  // The count of names the box can show whole must equal the count in the item-name table, so no
  // name is cut off.
  EXPECT_EQ(form->ComboBox.ShownWhole().size(), datafiles::ItemNames().size());
  // With no save loaded, 上書き保存 stays disabled.
  EXPECT_FALSE(form->KS1.Enabled());
  EXPECT_TRUE(form->SmallFont.Checked());
  EXPECT_FALSE(form->LargeFont.Checked());
  EXPECT_EQ(form->Caption(), Sjis("ふゆ・ｂａｒｄ エディタ"));
  EXPECT_EQ(app.Title(), Sjis("ふゆ・ｂａｒｄ エディタ"));
  EXPECT_FALSE(form->Session().dataLoaded);
  EXPECT_EQ(form->Image(), nullptr);
}

// Each top menu becomes "caption [hint]". Each visible child becomes an indented line, with its
// shortcut text added when it has one. Hidden items are skipped, so a command made invisible drops
// out of the expected list.
TEST_F(LayoutTest, MenuTreeCaptionsAndHints) {
  std::vector<std::string> tree;
  for (const ui::TMenuItem* top : form->MainMenu1.Items()) {
    tree.push_back(base::Utf8FromSjis(top->Caption()) + " [" + base::Utf8FromSjis(top->Hint()) + "]");
    for (const ui::TMenuItem* item : top->Items())
      if (item->Visible()) tree.push_back("  " + base::Utf8FromSjis(item->Caption()) +
                     (item->ShortCut() ? " " + item->ShortCut().Text() : std::string()) + " [" +
                     base::Utf8FromSjis(item->Hint()) + "]");
  }
  // Separators appear as "- []". Top menus that have no hint show empty brackets.
  const std::vector<std::string> expected{
      "ファイル(&F) []",
      "  開く(&O)... [セーブデータファイルを開きます]",
      "  スロットから開く(&L)... [ゲームのセーブ一覧からセーブを選びます]",
      "  上書き保存(&V) Ctrl+S [現在のデータを開いたファイルに保存します]",
      "  名前を付けて保存(&S)... [現在のデータに名前を付けて保存します]",
      "  バックアップから復元(&R)... [以前のバックアップからファイルを元に戻します]",
      "  ディスクから読み込み直す(&D) F5 [開いているセーブをディスクからもう一度読み込みます]",
      "  終了(&X) [プログラムを終了します]",
      "編集(&E) []",
      "  元に戻す(&U) Ctrl+Z [直前の変更を取り消します]",
      "  やり直し(&R) Ctrl+Y [取り消した変更をやり直します]",
      "  - []",
      "  このキャラクターを最大にする(&M) [表示中のキャラクターの値をすべて最大にします]",
      "  全員を最大にする(&A) [全員のキャラクターの値をすべて最大にします]",
      "  全員のＨＰを回復する(&H) [全員のＨＰを最大ＨＰまで回復します]",
      "  国の値を最大にする(&W) [土地・開発・商業・軍事・魔法・支援・治安を最大にします]",
      "  別のセーブからキャラクターを持ってくる(&B)... [ほかのセーブのキャラクターの値とアイテムを、表示中のキャラクターに持ってきます]",
      "  - []",
      "  変更の一覧(&L)... [開いた時（保存した時）からの変更を一覧で表示します]",
      "サイズ(&W) [画面プロパティでのフォントサイズを指定します]",
      "  Small Font(&S) [フォントサイズが小さいフォントの時に指定します]",
      "  Large Font(&L) [フォントサイズが大きいフォントの時に指定します]",
      "ＣＧもーどﾞ(&M) [ＣＧもーどの指定をします]",
      "  オールON(&N)... [すべてのキャラのＣＧを見られるようにします]",
      "  クリア(&C)... [データをクリアします]",
      "使い方(&H) [使い方ガイドを開きます]",
      "バージョン情報(&A)... []",
  };
  // The tree is compared as a whole in order, so a moved, renamed or added item fails the test.
  EXPECT_EQ(tree, expected);
  // The half-width voiced mark is one byte in Shift-JIS.
  EXPECT_NE(form->KM1.Caption().find('\xDE'), std::string::npos);
}

TEST_F(LayoutTest, BothDialogsOfferSaveFiles) {
  // Both dialogs are checked through their common base type, so the same three expectations apply
  // to each.
  for (const ui::TFileDialog* dialog : {static_cast<const ui::TFileDialog*>(&form->OpenDialog),
                                        static_cast<const ui::TFileDialog*>(&form->SaveDialog)}) {
    EXPECT_EQ(dialog->Filter(), Sjis("セーブデータ|Data*.dat"));
    EXPECT_EQ(dialog->DefaultExt(), "dat");
    EXPECT_EQ(dialog->FileName(), base::PathString());
  }
  // IsSave is the only expected difference: the open dialog is not a save dialog, and the save
  // dialog is.
  EXPECT_FALSE(form->OpenDialog.IsSave());
  EXPECT_TRUE(form->SaveDialog.IsSave());
}

}  // namespace
}  // namespace editor::testing
