// Saving without losing anything, in the real window: the restore dialog puts an overwritten
// save back, 上書き保存 with Ctrl+S, and the question before unsaved changes are lost.
#include <functional>

#include "datafiles/character_fields.h"
#include "datafiles/restore_point.h"
#include "datafiles/writer_lock.h"
#include "tests/gui/gui_test_support.h"

namespace gui::testing {
namespace {

using testsupport::DefaultSampleSave;
using testsupport::ReadBytes;
using testsupport::ReadText;
using testsupport::SampleSave;
using testsupport::SaveBytes;

// The restore dialog's list and buttons.
constexpr int kRestoreList = 1101;
constexpr int kRestoreButton = 1102;
constexpr int kRestorePreview = 1104;
constexpr int kRestorePreviewCount = 1105;

using GuiSafety = GuiTest;

TEST_F(GuiSafety, TheRestoreDialogPutsAnOverwrittenSaveBackAndReloadsIt) {
  const Path opened = WriteSave(dir.path(), "Data001.dat");
  SampleSave other = DefaultSampleSave();
  other.world.funds = 5;
  other.characters[0].combat = 77;
  const Path slot = WriteSave(dir.path(), "Data002.dat", other);
  const std::vector<uint8_t> slotBefore = ReadBytes(slot);
  const std::string listBefore = ReadText(dir / "PlayList.dat");
  Start();
  Open(opened.wstring());
  app().TypeInto(ids::MaskEdit(3), L"123");
  SaveAs(slot.wstring());
  ASSERT_NE(ReadBytes(slot), slotBefore);

  app().ChooseMenu(L'f', L'r');  // バックアップから復元(&R)...
  const HWND dialog = app().WaitForDialog(kRestoreList);
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), app().Main());
  EXPECT_FALSE(IsWindowEnabled(app().Main()));
  const HWND list = GetDlgItem(dialog, kRestoreList);
  std::vector<std::vector<std::wstring>> rows = app().ListRows(list);
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].size(), 3u);
  EXPECT_EQ(U8(rows[0][1]), "名前を付けて保存 Data002.dat, PlayList.dat");
  EXPECT_EQ(rows[0][2], L8("3年5月14日 ") + SampleName(0)) << "what the overwritten save held";
  EXPECT_EQ(app().ListSelection(list), 0);

  app().PressDialogButton(dialog, kRestoreButton);
  MessageBoxSeen question = app().WaitForMessageBox();
  EXPECT_EQ(question.owner, dialog);
  EXPECT_EQ(ButtonNames(question.buttons), "Yes No");
  EXPECT_EQ(U8(question.text.substr(0, 25)), "次のファイルをバックアップの内容に戻しますか？\n\n");
  app().PressMessageButton(question, IDYES);
  const MessageBoxSeen done = app().WaitForMessageBox();
  EXPECT_EQ(done.owner, dialog);
  EXPECT_EQ(U8(done.text), "次のファイルを元に戻しました。\n\n" + U8(slot.wstring()) + "\n" +
                               U8((dir / "PlayList.dat").wstring()));
  app().PressMessageButton(done, IDOK);

  EXPECT_EQ(ReadBytes(slot), slotBefore);
  EXPECT_EQ(ReadText(dir / "PlayList.dat"), listBefore);
  // The restore kept what it overwrote: its own restore point comes first now.
  rows = app().ListRows(list);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(U8(rows[0][1]), "復元 Data002.dat, PlayList.dat");
  Screenshot(app(), L"restore-dialog.bmp", dialog);

  app().PressDialogButton(dialog, IDCANCEL);  // 閉じる
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_TRUE(IsWindowEnabled(app().Main()));
  // The open save was the restored one: the window shows it as it is again.
  EXPECT_EQ(app().Caption(), CaptionFor(slot));
  EXPECT_EQ(app().Text(ids::MaskEdit(3)), L"77");
  EXPECT_EQ(app().Text(ids::MaskEdit(13)), L"5");
  EXPECT_FALSE(app().MessageBoxShown());
}

// Under the list, what a restore would change against the files now, and with no
// difference 復元 says so and writes nothing.
TEST_F(GuiSafety, TheRestoreDialogShowsWhatARestoreWouldChange) {
  const Path save = WriteSave(dir.path(), "Data001.dat");
  datafiles::RestorePointStore store((backups.path() / "backups").native());
  ASSERT_TRUE(store.Make(datafiles::RestoreAction::Save, {save.native()}));
  SampleSave now = DefaultSampleSave();
  now.world.funds = 5;
  testsupport::WriteBytes(save, SaveBytes(now));
  Start();

  app().ChooseMenu(L'f', L'r');
  HWND dialog = app().WaitForDialog(kRestoreList);
  wchar_t className[32] = {};
  GetClassNameW(GetDlgItem(dialog, kRestorePreview), className, 32);
  EXPECT_EQ(std::wstring(className), L"SysListView32");
  const std::vector<std::vector<std::wstring>> rows = app().ListRows(GetDlgItem(dialog, kRestorePreview));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::vector<std::wstring>{L"Data001.dat", L8("国"), L8("資金"), L"5",
                                                std::to_wstring(DefaultSampleSave().world.funds)}));
  wchar_t count[64] = {};
  GetWindowTextW(GetDlgItem(dialog, kRestorePreviewCount), count, 64);
  EXPECT_EQ(std::wstring(count), L8("1 件の違い"));
  Screenshot(app(), L"restore-preview.bmp", dialog);
  app().PressDialogButton(dialog, IDCANCEL);

  testsupport::WriteBytes(save, SaveBytes(DefaultSampleSave()));  // as the point holds it
  app().ChooseMenu(L'f', L'r');
  dialog = app().WaitForDialog(kRestoreList);
  GetWindowTextW(GetDlgItem(dialog, kRestorePreviewCount), count, 64);
  EXPECT_EQ(std::wstring(count), L8("違いはありません"));
  EXPECT_TRUE(app().ListRows(GetDlgItem(dialog, kRestorePreview)).empty());
  app().PressDialogButton(dialog, kRestoreButton);
  const MessageBoxSeen box = app().WaitForMessageBox();
  EXPECT_EQ(box.owner, dialog);
  EXPECT_EQ(U8(box.text), "ファイルは今もこのバックアップと同じです。復元しても何も変わりません。");
  app().PressMessageButton(box, IDOK);
  EXPECT_EQ(app().ListRows(GetDlgItem(dialog, kRestoreList)).size(), 1u) << "no restore, no restore point";
  app().PressDialogButton(dialog, IDCANCEL);
}

TEST_F(GuiSafety, RestoringTheOpenSaveAsksAboutItsUnsavedChangesFirst) {
  const Path opened = WriteSave(dir.path(), "Data001.dat");
  Start();
  Open(opened.wstring());
  app().TypeInto(ids::MaskEdit(3), L"123");
  SaveAs(opened.wstring());
  const std::vector<uint8_t> saved = ReadBytes(opened);
  app().TypeInto(ids::MaskEdit(3), L"45");  // not saved

  app().ChooseMenu(L'f', L'r');  // バックアップから復元(&R)...
  const HWND dialog = app().WaitForDialog(kRestoreList);
  app().PressDialogButton(dialog, kRestoreButton);
  MessageBoxSeen box = app().WaitForMessageBox();
  app().PressMessageButton(box, IDYES);  // yes, put the files back...
  box = app().WaitForMessageBox();
  EXPECT_EQ(Describe(box), "ふゆ・ｂａｒｄ エディタ | 変更を保存しますか？ | Cancel Yes No");
  app().PressMessageButton(box, IDCANCEL);  // ...but not over my changes
  EXPECT_FALSE(app().MessageBoxShown());
  EXPECT_EQ(app().ListRows(GetDlgItem(dialog, kRestoreList)).size(), 1u) << "no restore, no restore point";
  app().PressDialogButton(dialog, IDCANCEL);

  EXPECT_EQ(ReadBytes(opened), saved);
  EXPECT_EQ(app().Text(ids::MaskEdit(3)), L"45");
}

TEST_F(GuiSafety, CtrlSWritesWhatSaveAsWritesToTheOpenedFile) {
  const Path path = WriteSave(dir.path(), "Data001.dat");
  const Path copy = WriteSave(dir.path(), "Data002.dat");
  Start();
  app().PressShortCut(L'S');  // nothing is open: 上書き保存 is disabled and does nothing
  EXPECT_FALSE(app().MessageBoxShown());
  EXPECT_FALSE(app().FileDialogShown());

  Open(path.wstring());
  app().TypeInto(ids::MaskEdit(3), L"123");
  app().ClickSpin(ids::UpDown(12), true);  // the day: 21
  app().PressShortCut(L'S');
  EXPECT_FALSE(app().MessageBoxShown());
  SampleSave expected = DefaultSampleSave();
  expected.characters[0].combat = 123;
  expected.characters[0].itemBonus = datafiles::ItemBonusTable[size_t(expected.characters[0].itemIndex)];
  expected.world.day = 21;
  EXPECT_EQ(ReadBytes(path), SaveBytes(expected));
  const std::string list = datafiles::ReplaceLine(
      testsupport::PlayListText(5), 1, datafiles::SlotEntryLine("Data001.dat", 3, 5, 21, LocalWriteTime(path)));
  EXPECT_EQ(ReadText(dir / "PlayList.dat"), list);

  SaveAs(copy.wstring());
  EXPECT_EQ(ReadBytes(copy), ReadBytes(path)) << "Save As writes the same bytes";
}

TEST_F(GuiSafety, ClosingWithUnsavedChangesAsksFirst) {
  const Path path = WriteSave(dir.path(), "Data001.dat");
  Start();
  Open(path.wstring());
  app().TypeInto(ids::MaskEdit(3), L"123");

  app().Close();
  MessageBoxSeen box = app().WaitForMessageBox();
  EXPECT_EQ(box.owner, app().Main());
  EXPECT_EQ(Describe(box), "ふゆ・ｂａｒｄ エディタ | 変更を保存しますか？ | Cancel Yes No");
  app().PressMessageButton(box, IDCANCEL);
  EXPECT_TRUE(app().Running());
  EXPECT_EQ(app().Text(ids::MaskEdit(3)), L"123");

  app().Close();
  box = app().WaitForMessageBox();
  PostMessageW(GetDlgItem(box.window, IDNO), BM_CLICK, 0, 0);
  EXPECT_EQ(app().WaitForExit(), 0u);
  EXPECT_EQ(ReadBytes(path), SaveBytes(DefaultSampleSave()));
  EXPECT_EQ(ReadFontSize(), std::optional<DWORD>(1)) << "the settings are saved as at every close";
}

// Another FB_EDIT holds the writers' lock (this test's process stands in for it): 上書き保存
// waits, with the status bar saying so on the screen; Esc ends the wait with nothing written,
// no message and the changes still unsaved; a wait that runs out says that another writer is
// busy.
TEST_F(GuiSafety, WaitingForAnotherWriterIsShownAndEscEndsItWithNothingWritten) {
  const Path path = WriteSave(dir.path(), "Data001.dat");
  Start();
  Open(path.wstring());
  app().TypeInto(ids::MaskEdit(3), L"123");
  const std::vector<uint8_t> before = ReadBytes(path);
  const std::wstring waiting = L8("ほかの FB_EDIT の書き込みを待っています…");
  const HWND bar = app().Control(ids::kStatusBar);
  // The status bar as painted before the wait.
  RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  app().Flush();
  const std::vector<uint8_t> barBefore = app().PixelsAsShown(bar);
  // Polls `done` (the program is busy: no Flush) for up to 5 s.
  const auto poll = [](const std::function<bool()>& done) {
    for (int i = 0; i < 250; ++i) {
      if (done()) return true;
      Sleep(20);
    }
    return done();
  };

  fs::create_directories(backups.path() / "backups");
  datafiles::WriterLock lock = datafiles::WriterLock::Acquire((backups.path() / "backups").native());
  ASSERT_TRUE(lock.held());
  app().SendShortCut(L'S');
  std::wstring status;
  EXPECT_TRUE(poll([&] { return (status = app().StatusText()) == waiting; })) << U8(status);
  // On the screen too: the bar has been painted with its new text.
  EXPECT_TRUE(poll([&] { return app().PixelsAsShown(bar) != barBefore; })) << "the status bar was not painted";
  wchar_t shots[MAX_PATH * 2] = {};
  if (GetEnvironmentVariableW(L"FB_SCREENSHOT_DIR", shots, MAX_PATH * 2) != 0) {
    CreateDirectoryW(WinePath(shots).c_str(), nullptr);
    app().PixelsAsShown(app().Main(), WinePath(shots) + L"\\waiting-for-writer.bmp");
  }
  app().SendKey(VK_ESCAPE);
  const std::wstring cancelled = L8("保存を取りやめました。");
  EXPECT_TRUE(poll([&] { return (status = app().StatusText()) == cancelled; })) << U8(status);
  app().Flush();
  EXPECT_FALSE(app().MessageBoxShown());
  EXPECT_EQ(ReadBytes(path), before);

  // A wait that runs out (10 s) says so.
  app().SendShortCut(L'S');
  MessageBoxSeen box = app().WaitForMessageBox();
  EXPECT_NE(box.text.find(L8("ほかの FB_EDIT（またはコマンド fbedit）がファイルを書き込んでいます。")), std::wstring::npos)
      << U8(box.text);
  app().PressMessageButton(box, IDOK);
  EXPECT_EQ(ReadBytes(path), before);

  // The changes are still unsaved: closing asks about them.
  lock.Release();
  app().Close();
  box = app().WaitForMessageBox();
  EXPECT_EQ(U8(box.text), "変更を保存しますか？");
  PostMessageW(GetDlgItem(box.window, IDYES), BM_CLICK, 0, 0);
  EXPECT_EQ(app().WaitForExit(), 0u);
  EXPECT_NE(ReadBytes(path), before);
}

}  // namespace
}  // namespace gui::testing
