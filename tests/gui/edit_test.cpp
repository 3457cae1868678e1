// The 編集 menu on the real window: its commands by their access keys, Ctrl+Z and Ctrl+Y typed
// inside a box (the window's undo, not the box's own), the box's own undo routed to the
// window's, and the list of changes as a dialog of the main window.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "datafiles/byte_order.h"
#include "datafiles/character_fields.h"
#include "datafiles/save_image.h"
#include "tests/gui/gui_test_support.h"

namespace gui::testing {
namespace {

using GuiEdit = GuiTest;

constexpr int kChangesList = 1201;
constexpr int kChangesCount = 1202;

TEST_F(GuiEdit, UndoAndRedoFromInsideABoxAndTheCommandsOfTheMenu) {
  const Path path = WriteSave(dir.path(), "Data001.dat");  // character 0: HP 90 / 100, combat 30
  Start();
  Open(path.wstring());

  // The HP trap: maxHp 2 on the way to 255 caps the HP at 2. Ctrl+Z in the box takes the
  // whole typing back, HP included, and leaves the keyboard in the box.
  app().TypeInto(ids::MaskEdit(2), L"255");
  EXPECT_EQ(app().Text(ids::MaskEdit(1)), L"2");
  ASSERT_EQ(app().FocusedId(), ids::MaskEdit(2));
  app().PressShortCut(L'Z');
  EXPECT_EQ(app().WaitForText(ids::MaskEdit(2), L"100"), L"100");
  EXPECT_EQ(app().Text(ids::MaskEdit(1)), L"90");
  EXPECT_EQ(app().FocusedId(), ids::MaskEdit(2));
  app().PressShortCut(L'Y');
  EXPECT_EQ(app().WaitForText(ids::MaskEdit(2), L"255"), L"255");
  EXPECT_EQ(app().Text(ids::MaskEdit(1)), L"2");

  // The box's own undo (what its context menu sends) is the window's undo.
  SendMessageW(app().Control(ids::MaskEdit(2)), WM_UNDO, 0, 0);
  app().Flush();
  EXPECT_EQ(app().Text(ids::MaskEdit(2)), L"100");
  EXPECT_EQ(app().Text(ids::MaskEdit(1)), L"90");
  EXPECT_EQ(SendMessageW(app().Control(ids::MaskEdit(2)), EM_CANUNDO, 0, 0), 0) << "nothing left to take back";
  SendMessageW(app().Control(ids::MaskEdit(2)), WM_UNDO, 0, 0);  // and then nothing happens
  app().Flush();
  EXPECT_EQ(app().Text(ids::MaskEdit(2)), L"100");

  // The commands by their access keys: 編集(&E), then the item's letter.
  app().ChooseMenu(L'e', L'm');  // このキャラクターを最大にする
  EXPECT_EQ(app().WaitForText(ids::MaskEdit(3), L"255"), L"255");
  EXPECT_EQ(app().Text(ids::MaskEdit(2)), L"255");
  EXPECT_EQ(app().Text(ids::MaskEdit(1)), L"255");
  app().ChooseMenu(L'e', L'u');  // 元に戻す
  EXPECT_EQ(app().WaitForText(ids::MaskEdit(3), L"30"), L"30");
  EXPECT_EQ(app().Text(ids::MaskEdit(1)), L"90");
  app().ChooseMenu(L'e', L'w');  // 国の値を最大にする
  EXPECT_EQ(app().WaitForText(ids::MaskEdit(21), L"255"), L"255");
  EXPECT_EQ(app().Text(ids::MaskEdit(13)), L"123456") << "funds stay";
  app().ChooseMenu(L'e', L'r');  // やり直し: nothing to do again after a new change
  app().Flush();
  EXPECT_EQ(app().Text(ids::MaskEdit(3)), L"30");
  EXPECT_FALSE(app().MessageBoxShown());
}

TEST_F(GuiEdit, TheListOfChangesIsADialogOfTheWindow) {
  const Path path = WriteSave(dir.path(), "Data001.dat");
  Start();
  Open(path.wstring());

  app().ChooseMenu(L'e', L'l');  // 変更の一覧(&L)...
  HWND dialog = app().WaitForDialog(kChangesList);
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), app().Main());
  EXPECT_FALSE(IsWindowEnabled(app().Main()));
  wchar_t text[64] = {};
  GetDlgItemTextW(dialog, kChangesCount, text, 64);
  // The sample's first item has bonuses not its own: what Save would write, marked.
  EXPECT_EQ(U8(text), "1 件の変更（うち 1 件は範囲外の値の補正）");
  EXPECT_EQ(app().ListRows(GetDlgItem(dialog, kChangesList)),
            (std::vector<std::vector<std::wstring>>{
                {SampleName(0), L8("アイテム"), L8("賢者の石 [0,0,0,0]"), L8("賢者の石（補正）")}}));
  app().PressDialogButton(dialog, IDCANCEL);  // 閉じる
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_TRUE(IsWindowEnabled(app().Main()));

  // Every value each character has, at its maximum: 8 + 6 * 9 + 2 + 6 + 1 rows, and the item.
  app().ChooseMenu(L'e', L'a');  // 全員を最大にする
  EXPECT_EQ(app().WaitForText(ids::MaskEdit(3), L"255"), L"255");
  app().ChooseMenu(L'e', L'l');
  dialog = app().WaitForDialog(kChangesList);
  GetDlgItemTextW(dialog, kChangesCount, text, 64);
  EXPECT_EQ(U8(text), "72 件の変更（うち 1 件は範囲外の値の補正）");
  const std::vector<std::vector<std::wstring>> rows = app().ListRows(GetDlgItem(dialog, kChangesList));
  ASSERT_EQ(rows.size(), 72u);
  EXPECT_EQ(rows[0], (std::vector<std::wstring>{SampleName(0), L8("ＨＰ"), L"90", L"255"}));
  EXPECT_EQ(rows[71], (std::vector<std::wstring>{SampleName(9), L8("好感度"), L"89", L"255"}));
  Screenshot(app(), L"changes-dialog.bmp", dialog);
  app().PressDialogButton(dialog, IDCANCEL);
  EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(GuiEdit, TheItemListWalkedByKeysIsOneStep) {
  const Path path = WriteSave(dir.path(), "Data001.dat");  // character 0: 賢者の石, entry 1
  Start();
  Open(path.wstring());
  const HWND combo = app().Control(ids::kComboBox);
  // The list's current entry is the item shown.
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);

  // F4, ↓ four times, Enter: one choice, taken back by one undo.
  app().PickComboEntry(5);
  EXPECT_EQ(app().Text(ids::kComboBox), L8("ナニワ語の辞典"));
  app().PressShortCut(L'Z');
  EXPECT_EQ(app().WaitForText(ids::kComboBox, L8("賢者の石")), L8("賢者の石"));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1) << "the list follows the item the undo brought back";
  app().PressShortCut(L'Z');  // nothing more to take back
  app().Flush();
  EXPECT_EQ(app().Text(ids::kComboBox), L8("賢者の石"));

  // With the list closed, ↓ goes on from the item shown, and each key is a choice.
  ASSERT_EQ(app().FocusedId(), ids::kComboBox);
  app().PressKeyInFocus(VK_DOWN);
  EXPECT_EQ(app().WaitForText(ids::kComboBox, L8("エビスのうちわ")), L8("エビスのうちわ"));
  app().PressKeyInFocus(VK_DOWN);
  EXPECT_EQ(app().WaitForText(ids::kComboBox, L8("結界石")), L8("結界石"));
  app().PressShortCut(L'Z');
  EXPECT_EQ(app().WaitForText(ids::kComboBox, L8("エビスのうちわ")), L8("エビスのうちわ"));
  EXPECT_FALSE(app().MessageBoxShown());
}

// Esc in the open list cancels, as in the system's own boxes: the item shown before the list
// opened comes back, and nothing is changed.
TEST_F(GuiEdit, EscInTheOpenItemListTakesNothing) {
  const Path path = WriteSave(dir.path(), "Data001.dat");
  Start();
  Open(path.wstring());
  const HWND combo = app().Control(ids::kComboBox);
  app().PressButton(ids::SpeedButton(2));  // character 1: エビスのうちわ, entry 2
  app().TypeInto(ids::kComboBox, L"");      // the focus into the box
  ASSERT_EQ(app().FocusedId(), ids::kComboBox);
  app().PressKeys({VK_F4, VK_DOWN, VK_DOWN});
  EXPECT_EQ(app().WaitForText(ids::kComboBox, L8("古文書")), L8("古文書"));
  ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  app().PressKeys({VK_ESCAPE});
  EXPECT_EQ(app().WaitForText(ids::kComboBox, L8("エビスのうちわ")), L8("エビスのうちわ"));
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  // No change to take back: Ctrl+Z leaves the item, and the list of changes has no 古文書
  // (only the sample's bonuses, brought into range).
  app().PressShortCut(L'Z');
  EXPECT_EQ(app().Text(ids::kComboBox), L8("エビスのうちわ"));
  app().ChooseMenu(L'e', L'l');
  HWND dialog = app().WaitForDialog(kChangesList);
  for (const std::vector<std::wstring>& row : app().ListRows(GetDlgItem(dialog, kChangesList)))
    EXPECT_EQ(row.at(3).find(L8("古文書")), std::wstring::npos) << U8(row.at(0)) << " " << U8(row.at(3));
  app().PressDialogButton(dialog, IDCANCEL);
  // Taken with Enter, the entry stays.
  app().PressKeys({VK_F4, VK_UP, VK_RETURN});
  EXPECT_EQ(app().WaitForText(ids::kComboBox, L8("賢者の石")), L8("賢者の石"));
  EXPECT_FALSE(app().MessageBoxShown());
}

// ↓ and ↑ go on from the entry of the item shown, whichever character was shown before; the
// list's current entry is none while the box shows a name no entry has, and the typed item's
// entry once an exact name is typed.
TEST_F(GuiEdit, TheItemListGoesOnFromTheItemShown) {
  testsupport::SampleSave save = testsupport::DefaultSampleSave();
  save.characters[0].itemIndex = -1;                            // no item
  save.characters[1].itemIndex = datafiles::WeaponNameMap[2];  // character 2's weapon
  const Path path = WriteSave(dir.path(), "Data001.dat", save);
  Start();
  Open(path.wstring());
  const HWND combo = app().Control(ids::kComboBox);
  const auto entry = [&] { return SendMessageW(combo, CB_GETCURSEL, 0, 0); };

  app().PressButton(ids::SpeedButton(7));  // character 6: 破壊神の像, entry 7
  app().TypeInto(ids::kComboBox, L"");
  EXPECT_EQ(app().Text(ids::kComboBox), L8("破壊神の像"));
  EXPECT_EQ(entry(), 7);
  app().PressKeys({VK_DOWN});
  EXPECT_EQ(app().WaitForText(ids::kComboBox, L""), L"");
  EXPECT_EQ(entry(), 8);

  app().PressButton(ids::SpeedButton(1));  // character 0: no item, the blank last entry
  EXPECT_EQ(app().WaitForText(ids::kComboBox, L""), L"");
  EXPECT_EQ(entry(), 8);
  ASSERT_EQ(app().FocusedId(), ids::kComboBox);
  app().PressKeys({VK_DOWN});  // on the last entry: nothing
  EXPECT_EQ(app().Text(ids::kComboBox), L"");
  EXPECT_EQ(entry(), 8);
  app().PressKeys({VK_UP});
  EXPECT_EQ(app().WaitForText(ids::kComboBox, L8("破壊神の像")), L8("破壊神の像"));
  EXPECT_EQ(entry(), 7);

  app().PressButton(ids::SpeedButton(2));  // character 1 holds a weapon its list does not have
  EXPECT_EQ(app().WaitForText(ids::kComboBox, L8("超弩級ハリセン")), L8("超弩級ハリセン"));
  EXPECT_EQ(entry(), -1);
  app().PressKeys({VK_DOWN});  // from none: the first entry, its own weapon
  EXPECT_EQ(app().WaitForText(ids::kComboBox, L8("降魔の杖")), L8("降魔の杖"));
  EXPECT_EQ(entry(), 0);

  app().TypeInto(ids::kComboBox, L8("古文書"));
  EXPECT_EQ(entry(), 4);
  app().TypeInto(ids::kComboBox, L8("古文"));
  EXPECT_EQ(entry(), -1);
  app().PressKeys({VK_UP});  // from none, ↑ does nothing
  EXPECT_EQ(app().Text(ids::kComboBox), L8("古文"));
  EXPECT_FALSE(app().MessageBoxShown());
}

TEST_F(GuiEdit, UndoAfterAValueWasBroughtIntoRange) {
  testsupport::SampleSave save = testsupport::DefaultSampleSave();
  save.characters[3].maxHp = 300;  // out of range, and character 3 not shown
  save.characters[3].hp = 256;
  const Path path = WriteSave(dir.path(), "Data001.dat", save);
  Start();
  Open(path.wstring());
  app().ChooseMenu(L'e', L'h');  // 全員のＨＰを回復する
  EXPECT_EQ(app().WaitForText(ids::MaskEdit(1), L"100"), L"100");
  app().PressButton(ids::SpeedButton(4));  // character 3: its values brought into range
  EXPECT_EQ(app().WaitForText(ids::MaskEdit(2), L"255"), L"255");
  EXPECT_EQ(app().Text(ids::MaskEdit(1)), L"255");
  app().PressShortCut(L'Z');
  EXPECT_EQ(app().WaitForText(ids::MaskEdit(1), L"90"), L"90");  // character 0, where the command was chosen
  app().PressButton(ids::SpeedButton(4));
  EXPECT_EQ(app().WaitForText(ids::MaskEdit(2), L"255"), L"255");
  EXPECT_EQ(app().Text(ids::MaskEdit(1)), L"255") << "256 as its box shows it";
  app().PressShortCut(L'Y');
  app().PressButton(ids::SpeedButton(4));
  EXPECT_EQ(app().WaitForText(ids::MaskEdit(1), L"255"), L"255");
  app().PressShortCut(L'S');
  app().Flush();
  EXPECT_FALSE(app().MessageBoxShown());
  const std::vector<uint8_t> written = testsupport::ReadBytes(path);
  const auto field = [&](datafiles::CharacterRef ref) {
    return datafiles::LoadInt32(written.data() + datafiles::kCharacterRecordSize * 3 +
                                datafiles::kCharacterFieldOffsets[size_t(ref)]);
  };
  EXPECT_EQ(field(datafiles::CharacterRef::hp), 255);
  EXPECT_EQ(field(datafiles::CharacterRef::maxHp), 255);
}

// Not a check: the figures of scripts/benchmark.sh (run there with
// --gtest_also_run_disabled_tests). The time from choosing 変更の一覧 on a save with every value
// changed (112 rows: character 0's affection, which it does not have, brought into range) to its dialog ready, against バックアップから復元 with ten restore points.
TEST_F(GuiEdit, DISABLED_BenchmarkListOfChangesAgainstRestoreDialog) {
  testsupport::SampleSave save = testsupport::DefaultSampleSave();
  for (testsupport::SampleCharacter& c : save.characters) {
    // Out of every range: showing a character brings each value into range, which is a change.
    c.maxHp = c.hp = c.combat = c.intellect = c.negotiation = c.loyalty = c.troops = c.affection = c.speed = 300;
    c.itemIndex = 20;
  }
  const Path path = WriteSave(dir.path(), "Data001.dat", save);
  Start();
  Open(path.wstring());
  for (int i = 0; i < 10; ++i) app().PressShortCut(L'S');  // ten restore points
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const auto timeDialog = [&](wchar_t item, int listId, size_t& rows) {
    const auto start = std::chrono::steady_clock::now();
    app().ChooseMenu(item == L'l' ? L'e' : L'f', item);
    const HWND dialog = app().WaitForDialog(listId);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rows = app().ListRows(GetDlgItem(dialog, listId)).size();
    app().PressDialogButton(dialog, IDCANCEL);
    return ms;
  };
  // One showing of each first, which loads what the first showing loads.
  size_t emptyRows = 0;
  timeDialog(L'r', 1101, emptyRows);
  timeDialog(L'l', kChangesList, emptyRows);
  // The same dialog without a row: what the rows cost.
  std::vector<double> empty;
  for (int run = 0; run < 11; ++run) empty.push_back(timeDialog(L'l', kChangesList, emptyRows));
  for (int k = 10; k >= 1; --k) app().PressButton(ids::SpeedButton(k));
  // Character 0 was shown by Open, in range already: its values typed (all but affection,
  // which it does not have).
  for (int box : {2, 1, 3, 4, 5, 6, 7, 9}) app().TypeInto(ids::MaskEdit(box), L"9");
  app().PickComboEntry(1);
  const struct {
    int box;
    const wchar_t* text;
  } kWorld[] = {{10, L"1"}, {11, L"2"},  {12, L"21"}, {13, L"9"},  {14, L"8"},  {15, L"1"},
                {16, L"2"}, {17, L"3"}, {18, L"4"},  {19, L"5"},  {20, L"6"},  {21, L"7"}};
  for (const auto& w : kWorld) app().TypeInto(ids::MaskEdit(w.box), w.text);

  std::vector<double> changes, restore;
  size_t changeRows = 0, restoreRows = 0;
  for (int run = 0; run < 11; ++run) {
    changes.push_back(timeDialog(L'l', kChangesList, changeRows));
    restore.push_back(timeDialog(L'r', 1101, restoreRows));
  }
  EXPECT_EQ(changeRows, 112u);
  std::printf("list of changes (%zu rows): median %.1f ms; restore dialog (%zu rows): median %.1f ms; "
              "list of changes (%zu rows): median %.1f ms; %zu runs each\n",
              changeRows, median(changes), restoreRows, median(restore), emptyRows, median(empty), changes.size());
}

}  // namespace
}  // namespace gui::testing
