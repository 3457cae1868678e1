// Saving safely: restore points before every overwrite, the guard against a save changed on
// disk, the question before unsaved changes are lost, and 上書き保存.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "datafiles/cg_flags.h"
#include "datafiles/edit_rules.h"
#include "datafiles/restore_point.h"
#include "datafiles/world_block.h"
#include "datafiles/writer_lock.h"
#include "editor/form/restore_dialog.h"
#include "editor/form/form_test_support.h"
#include "tests/support/backup_folder.h"

namespace editor::testing {
namespace {

namespace fs = std::filesystem;
using base::Path;
using testsupport::DefaultSampleSave;
using testsupport::ReadBytes;
using testsupport::ReadText;
using testsupport::SampleSave;
using testsupport::SaveBytes;

// Every form test keeps its restore points in a temporary folder.
testsupport::BackupFolderEnvironment* const kBackups = static_cast<testsupport::BackupFolderEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new testsupport::BackupFolderEnvironment));

constexpr char kChangedOnDisk[] =
    "ふゆ・ｂａｒｄ エディタ|「Data001.dat」は開いた後でほかのプログラム（ゲーム）によって書き換えられ"
    "ています。\n上書きすると、その変更は失われます。上書きしますか？|308";

class SafeSaving : public FormTest {
 protected:
  void SetUp() override {
    testsupport::UseBackupFolder(dir / "backups");
    FormTest::SetUp();
    save = dir / "Data001.dat";
    testsupport::WriteBytes(save, SaveBytes(DefaultSampleSave()));
    testsupport::WriteText(dir / "PlayList.dat", testsupport::PlayListText(5));
  }
  void TearDown() override { testsupport::UseBackupFolder(kBackups->Folder()); }

  std::vector<datafiles::RestorePoint> RestorePoints() {
    return datafiles::RestorePointStore((dir / "backups").native()).List();
  }
  std::string CopyText(const datafiles::RestorePoint& point, size_t file) {
    return ReadText(dir / "backups" / point.id / point.files[file].copy);
  }

  Path save;
};

TEST_F(SafeSaving, EveryWritingCommandKeepsWhatItOverwritesFirst) {
  Open(save);
  const std::string saveBefore = ReadText(save);
  const std::string listBefore = ReadText(dir / "PlayList.dat");
  PasteOver(form->MaskEdit15, "99");
  SaveAs(save);
  EXPECT_EQ(NextMessage(), "(none)");

  std::vector<datafiles::RestorePoint> points = RestorePoints();
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].action, datafiles::RestoreAction::SaveAs);
  ASSERT_EQ(points[0].files.size(), 2u);  // one restore point for the save and its list
  EXPECT_EQ(points[0].files[0].path, save.native());
  EXPECT_EQ(points[0].files[1].path, (dir / "PlayList.dat").native());
  EXPECT_EQ(CopyText(points[0], 0), saveBefore);
  EXPECT_EQ(CopyText(points[0], 1), listBefore);
  EXPECT_NE(ReadText(save), saveBefore);

  const std::string written = ReadText(save);
  ASSERT_TRUE(backend.PressShortCut('S'));  // 上書き保存
  points = RestorePoints();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].action, datafiles::RestoreAction::Save);
  EXPECT_EQ(CopyText(points[0], 0), written);

  const Path memory = dir / "Memory.dat";
  testsupport::WriteBytes(memory, testsupport::MemoryBytes());
  const std::string memoryBefore = ReadText(memory);
  for (ui::TMenuItem* command : {&form->KONN1, &form->KC1}) {
    backend.AnswerFileDialog(memory.native());
    ASSERT_TRUE(backend.ChooseMenu(*command));
    EXPECT_EQ(NextMessage(), "ふゆ・ｂａｒｄ|書き換えました|0");
  }
  points = RestorePoints();
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points[1].action, datafiles::RestoreAction::CgOn);
  EXPECT_EQ(CopyText(points[1], 0), memoryBefore);
  EXPECT_EQ(points[0].action, datafiles::RestoreAction::CgOff);
  EXPECT_NE(CopyText(points[0], 0), memoryBefore);
}

TEST_F(SafeSaving, WithoutARestorePointThePersonDecides) {
  testsupport::WriteText(dir / "backups", "a file where the folder should be");
  Open(save);
  PasteOver(form->MaskEdit15, "99");
  const std::string saveBefore = ReadText(save);
  const std::string listBefore = ReadText(dir / "PlayList.dat");

  SaveAs(save);  // Enter: No
  EXPECT_EQ(NextMessage(), kNoRestorePointQuestion);
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(ReadText(save), saveBefore);
  EXPECT_EQ(ReadText(dir / "PlayList.dat"), listBefore);

  const Path memory = dir / "Memory.dat";
  testsupport::WriteBytes(memory, testsupport::MemoryBytes());
  backend.AnswerFileDialog(memory.native());
  ASSERT_TRUE(backend.ChooseMenu(form->KONN1));
  EXPECT_EQ(NextMessage(), kNoRestorePointQuestion);
  EXPECT_EQ(NextMessage(), "(none)");  // declined: no "書き換えました", no error
  EXPECT_EQ(ReadBytes(memory), testsupport::MemoryBytes());

  backend.AnswerMessageBox(ui::kIdYes);
  SaveAs(save);
  EXPECT_EQ(NextMessage(), kNoRestorePointQuestion);
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_NE(ReadText(save), saveBefore);
  EXPECT_NE(ReadText(dir / "PlayList.dat"), listBefore);
}

TEST_F(SafeSaving, AskBeforeWritingOverASaveTheGameChangedMeanwhile) {
  Open(save);
  const std::string opened = ReadText(save);
  PasteOver(form->MaskEdit15, "99");
  SampleSave byGame = DefaultSampleSave();
  byGame.world.land = 7;
  testsupport::WriteBytes(save, SaveBytes(byGame));

  SaveAs(save);  // Enter: No
  EXPECT_EQ(NextMessage(), kChangedOnDisk);
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(ReadBytes(save), SaveBytes(byGame));
  // Nothing written; the save the window read, which the game overwrote, is kept (once).
  std::vector<datafiles::RestorePoint> points = RestorePoints();
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].action, datafiles::RestoreAction::GameWrite);
  EXPECT_EQ(CopyText(points[0], 0), opened);
  ASSERT_TRUE(backend.PressShortCut('S'));  // 上書き保存 asks the same
  EXPECT_EQ(NextMessage(), kChangedOnDisk);
  EXPECT_EQ(ReadBytes(save), SaveBytes(byGame));

  // Another file is no concern of the guard.
  fs::create_directories(dir / "b");
  const Path other = dir / "b" / "Data002.dat";
  testsupport::WriteBytes(other, SaveBytes(DefaultSampleSave()));
  testsupport::WriteText(dir / "b" / "PlayList.dat", testsupport::PlayListText(5));
  SaveAs(other);
  EXPECT_EQ(NextMessage(), "(none)");
  // ... and what was saved last is what the guard compares with from then on.
  ASSERT_TRUE(backend.PressShortCut('S'));
  EXPECT_EQ(NextMessage(), "(none)");

  SaveAs(save);  // back to the first file: the window did not read its new bytes
  EXPECT_EQ(NextMessage(), "(none)");
  backend.AnswerMessageBox(ui::kIdYes);
  testsupport::WriteBytes(save, SaveBytes(byGame));
  SaveAs(save);
  EXPECT_EQ(NextMessage(), kChangedOnDisk);
  EXPECT_NE(ReadBytes(save), SaveBytes(byGame));
}

#ifdef _WIN32
// Windows names one file in any case: the guard knows the open save under another spelling.
TEST_F(SafeSaving, TheGuardKnowsTheOpenSaveSpelledInAnotherCase) {
  Open(save);
  SampleSave byGame = DefaultSampleSave();
  byGame.world.land = 7;
  testsupport::WriteBytes(save, SaveBytes(byGame));
  std::wstring upper = save.native();
  for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
  SaveAs(Path(upper));  // Enter: No
  EXPECT_NE(NextMessage().find("開いた後でほかのプログラム（ゲーム）によって書き換えられています"), std::string::npos);
  EXPECT_EQ(ReadBytes(save), SaveBytes(byGame));
}
#endif

// The game writes between the question and the write (or during the restore point): the
// write finds other bytes than the person agreed to overwrite, and writes nothing.
TEST_F(SafeSaving, ASaveTheGameWritesAfterTheQuestionIsNotOverwritten) {
  Open(save);
  PasteOver(form->MaskEdit15, "99");
  SampleSave byGame = DefaultSampleSave();
  byGame.world.land = 7;
  testsupport::WriteBytes(save, SaveBytes(byGame));
  SampleSave later = DefaultSampleSave();
  later.world.land = 8;
  backend.AnswerMessageBox(ui::kIdYes, [&] { testsupport::WriteBytes(save, SaveBytes(later)); });
  SaveAs(save);
  EXPECT_EQ(NextMessage(), kChangedOnDisk);
  EXPECT_NE(NextMessage().find("書き込む直前にほかのプログラム（ゲーム）によって書き換えられた"), std::string::npos);
  EXPECT_EQ(ReadBytes(save), SaveBytes(later));
}

TEST_F(SafeSaving, OnlyRealChangesAreUnsaved) {
  SampleSave outOfRange = DefaultSampleSave();
  // Item bonuses as the item rules give them: a character that is shown and stored again
  // changes nothing.
  for (auto& c : outOfRange.characters) ApplyItemRules(c);
  outOfRange.world.year = 255;  // brought into range by the window
  outOfRange.characters[0].combat = 999;
  testsupport::WriteBytes(save, SaveBytes(outOfRange));
  Open(save);
  EXPECT_FALSE(form->HasUnsavedChanges());
  backend.Press(form->SpeedButton3);
  backend.Press(form->SpeedButton1);
  EXPECT_FALSE(form->HasUnsavedChanges());

  const std::string land = form->MaskEdit15.Text();
  PasteOver(form->MaskEdit15, "99");
  EXPECT_TRUE(form->HasUnsavedChanges());
  PasteOver(form->MaskEdit15, land);
  EXPECT_FALSE(form->HasUnsavedChanges());
  backend.ClickSpin(form->UpDown11, ui::TUDBtnType::btNext);
  EXPECT_TRUE(form->HasUnsavedChanges());
  ASSERT_TRUE(backend.PressShortCut('S'));
  EXPECT_FALSE(form->HasUnsavedChanges());
}

TEST_F(SafeSaving, OpenAsksBeforeUnsavedChangesAreLost) {
  Open(save);
  Open(save);  // nothing changed: no question
  EXPECT_EQ(NextMessage(), "(none)");

  PasteOver(form->MaskEdit15, "99");
  backend.AnswerMessageBox(ui::kIdCancel);
  ASSERT_TRUE(backend.ChooseMenu(form->KO1));
  EXPECT_EQ(NextMessage(), kSaveChangesQuestion);
  EXPECT_EQ(backend.DialogsShown().size(), 2u);  // the dialog never opened
  EXPECT_EQ(form->MaskEdit15.Text(), "99");

  backend.AnswerMessageBox(ui::kIdYes);  // saved as 上書き保存 would, then opened
  Open(save);
  EXPECT_EQ(NextMessage(), kSaveChangesQuestion);
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(form->MaskEdit15.Text(), "99");
  SampleSave expected = DefaultSampleSave();
  ApplyItemRules(expected.characters[0]);
  expected.world.land = 99;
  EXPECT_EQ(ReadBytes(save), SaveBytes(expected));
  EXPECT_EQ(RestorePoints().size(), 1u);

  // A save that fails stops the Open.
  PasteOver(form->MaskEdit15, "98");
  fs::remove(save);
  backend.AnswerMessageBox(ui::kIdYes);
  ASSERT_TRUE(backend.ChooseMenu(form->KO1));
  EXPECT_EQ(NextMessage(), kSaveChangesQuestion);
  EXPECT_EQ(NextMessage(), "エラー|ファイルが開けません|48");
  EXPECT_EQ(backend.DialogsShown().size(), 3u);
}

TEST_F(SafeSaving, ClosingAsksBeforeUnsavedChangesAreLostAndStillKeepsTheSettings) {
  Open(save);
  PasteOver(form->MaskEdit15, "99");
  for (const int answer : {ui::kIdCancel, ui::kIdCancel}) {
    backend.AnswerMessageBox(answer);
    if (settings.saveCalls == 0)
      backend.CloseWindow();
    else
      ASSERT_TRUE(backend.ChooseMenu(form->KX1));
    EXPECT_EQ(NextMessage(), kSaveChangesQuestion);
    EXPECT_FALSE(form->Closed());
    EXPECT_TRUE(form->HasUnsavedChanges());
    settings.saveCalls = 1;  // the exit command next
  }
  backend.AnswerMessageBox(ui::kIdNo);
  ASSERT_TRUE(backend.ChooseMenu(form->KX1));
  EXPECT_EQ(NextMessage(), kSaveChangesQuestion);
  EXPECT_EQ(NextMessage(), "(none)");  // asked once, not again by the close
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(settings.saveCalls, 2);
  EXPECT_EQ(ReadBytes(save), SaveBytes(DefaultSampleSave()));
}

TEST_F(SafeSaving, ClosingWithYesSavesFirst) {
  Open(save);
  PasteOver(form->MaskEdit15, "99");
  backend.CloseWindow();  // Enter: Yes
  EXPECT_EQ(NextMessage(), kSaveChangesQuestion);
  EXPECT_TRUE(form->Closed());
  EXPECT_NE(ReadBytes(save), SaveBytes(DefaultSampleSave()));
  EXPECT_EQ(settings.saveCalls, 1);
}

TEST_F(SafeSaving, OverwriteSaveWritesWhatSaveAsWritesToTheSameFile) {
  const auto edit = [&] {
    PasteOver(form->MaskEdit1, "50");
    backend.Press(form->SpeedButton4);
    PasteOver(form->MaskEdit9, "200");
    backend.ClickSpin(form->UpDown10, ui::TUDBtnType::btNext);
  };
  EXPECT_FALSE(form->KV1.Enabled());
  EXPECT_FALSE(backend.PressShortCut('S'));
  Open(save);
  EXPECT_TRUE(form->KV1.Enabled());
  edit();
  SaveAs(save);
  const std::vector<uint8_t> bySaveAs = ReadBytes(save);
  const std::string lineBySaveAs = ReadText(dir / "PlayList.dat");

  testsupport::WriteBytes(save, SaveBytes(DefaultSampleSave()));
  testsupport::WriteText(dir / "PlayList.dat", testsupport::PlayListText(5));
  Open(save);
  edit();
  ASSERT_TRUE(backend.ChooseMenu(form->KV1));
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(ReadBytes(save), bySaveAs);
  // The slot line differs only by the time of saving, which the two saves share to the second
  // only by chance: compare the lines without it.
  const auto withoutTime = [](const std::string& list) {
    // Line 1 is Data001's slot line: everything but the time of saving after its " | ".
    const size_t start = list.find("\r\n") + 2;
    const size_t bar = list.find(" | ", start);
    const size_t end = list.find("\r\n", start);
    return list.substr(0, bar) + list.substr(end);
  };
  EXPECT_EQ(withoutTime(ReadText(dir / "PlayList.dat")), withoutTime(lineBySaveAs));
  EXPECT_NE(ReadText(dir / "PlayList.dat"), testsupport::PlayListText(5));
}

TEST_F(SafeSaving, ASaveHandedOverFromOutsideOpensAsOpenDoes) {
  fs::create_directories(dir / "b");
  const Path other = dir / "b" / "Data002.dat";
  SampleSave second = DefaultSampleSave();
  second.world.land = 42;
  testsupport::WriteBytes(other, SaveBytes(second));

  backend.HandOverFile(save.native());
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(form->Caption(), Sjis("ふゆ・ｂａｒｄ ｴﾃﾞｨﾀ ") + base::SjisFromPath(save.native()));
  EXPECT_TRUE(form->KS1.Enabled());

  PasteOver(form->MaskEdit15, "99");
  backend.AnswerMessageBox(ui::kIdCancel);
  backend.HandOverFile(other.native());
  EXPECT_EQ(NextMessage(), kSaveChangesQuestion);
  EXPECT_EQ(form->MaskEdit15.Text(), "99");

  backend.AnswerMessageBox(ui::kIdNo);
  backend.HandOverFile(other.native());
  EXPECT_EQ(NextMessage(), kSaveChangesQuestion);
  EXPECT_EQ(form->MaskEdit15.Text(), "42");
  EXPECT_EQ(form->Session().currentFolder, (dir / "b").native() + base::kPathSeparator);
  EXPECT_EQ(form->Session().saveFileName, base::PathFromAscii("Data002.dat"));

  backend.HandOverFile((dir / "gone.dat").native());
  EXPECT_EQ(NextMessage(), "エラー|ファイルが開けません|48");
  EXPECT_EQ(form->MaskEdit15.Text(), "42");  // everything stays
}

// The current folder of the process while it lives, put back afterwards.
class InFolder {
 public:
  explicit InFolder(const Path& folder) : old_(fs::current_path()) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(old_); }
  void MoveTo(const Path& folder) { fs::current_path(folder); }

 private:
  Path old_;
};

TEST_F(SafeSaving, ASaveNamedRelativelyStaysThatFileWhateverTheCurrentFolderLaterIs) {
  // Another game folder with a save and a slot list of the same names.
  const Path other = dir / "other";
  fs::create_directories(other);
  testsupport::WriteBytes(other / "Data001.dat", SaveBytes(DefaultSampleSave()));
  testsupport::WriteText(other / "PlayList.dat", testsupport::PlayListText(5));
  const std::vector<uint8_t> otherSave = ReadBytes(other / "Data001.dat");
  const std::string otherList = ReadText(other / "PlayList.dat");
  const std::string list = ReadText(dir / "PlayList.dat");

  InFolder cwd(dir.path());
  backend.HandOverFile(base::PathFromAscii("Data001.dat"));
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(form->Caption(), Sjis("ふゆ・ｂａｒｄ ｴﾃﾞｨﾀ ") + base::SjisFromPath(save.native()));
  EXPECT_EQ(form->Session().currentFolder, dir.folder());
  EXPECT_EQ(form->RecentFiles().at(0), save.native());

  cwd.MoveTo(other);
  PasteOver(form->MaskEdit15, "99");
  ASSERT_TRUE(backend.ChooseMenu(form->KV1));
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(ReadBytes(save)[datafiles::WorldBlockOffsets::land], 99);  // in the file opened
  EXPECT_NE(ReadText(dir / "PlayList.dat"), list);                    // and its own slot line
  EXPECT_EQ(ReadBytes(other / "Data001.dat"), otherSave);
  EXPECT_EQ(ReadText(other / "PlayList.dat"), otherList);
  const std::vector<datafiles::RestorePoint> points = RestorePoints();
  ASSERT_EQ(points.size(), 1u);
  ASSERT_EQ(points[0].files.size(), 2u);
  EXPECT_EQ(points[0].files[0].path, save.native());
  EXPECT_EQ(points[0].files[1].path, (dir / "PlayList.dat").native());
}

TEST_F(SafeSaving, RecentFilesFromTheSettingsAreAbsoluteAndEachListedOnce) {
  settings.key = StoredSettings{std::nullopt, std::nullopt,
                                {save.native(), base::PathFromAscii("Data002.dat"), save.native(),
                                 (dir / "Data003.dat").native()}};
  Start();
  EXPECT_EQ(form->RecentFiles(), (std::vector<base::PathString>{save.native(), (dir / "Data003.dat").native()}));
  EXPECT_EQ(form->Recent2.Caption(), "&2 Data003.dat");
  EXPECT_FALSE(form->Recent3.Visible());
}

TEST_F(SafeSaving, TheFileMenuListsTheLastSavesOpenedOrSavedNewestFirst) {
  EXPECT_FALSE(form->RecentSeparator.Visible());
  EXPECT_FALSE(form->Recent1.Visible());
  std::vector<Path> saves;
  for (int n = 1; n <= 9; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "Data%03d.dat", n);
    saves.push_back(dir / name);
    testsupport::WriteBytes(saves.back(), SaveBytes(DefaultSampleSave()));
    Open(saves.back());
  }
  Open(saves[4]);  // again: to the top, and listed once
  ASSERT_EQ(form->RecentFiles().size(), 8u);
  EXPECT_EQ(form->RecentFiles()[0], saves[4].native());
  EXPECT_EQ(form->RecentFiles()[1], saves[8].native());
  EXPECT_EQ(std::count(form->RecentFiles().begin(), form->RecentFiles().end(), saves[4].native()), 1);
  EXPECT_TRUE(form->RecentSeparator.Visible());
  EXPECT_TRUE(form->Recent8.Visible());
  EXPECT_EQ(form->Recent1.Caption(), "&1 Data005.dat");
  EXPECT_EQ(form->Recent2.Caption(), "&2 Data009.dat");
  EXPECT_EQ(form->Recent1.Hint(), base::SjisFromPath(saves[4].native()));

  // Choosing one opens it as Open does.
  PasteOver(form->MaskEdit15, "99");
  backend.AnswerMessageBox(ui::kIdNo);
  ASSERT_TRUE(backend.ChooseMenu(form->Recent3));
  EXPECT_EQ(NextMessage(), kSaveChangesQuestion);
  EXPECT_EQ(form->Caption(), Sjis("ふゆ・ｂａｒｄ ｴﾃﾞｨﾀ ") + base::SjisFromPath(saves[7].native()));
  EXPECT_EQ(form->RecentFiles()[0], saves[7].native());

  // A save that has gone is refused and leaves the list.
  fs::remove(saves[8]);
  ASSERT_TRUE(backend.ChooseMenu(form->Recent3));  // Data009.dat now
  EXPECT_EQ(NextMessage(), "エラー|ファイルが開けません|48");
  EXPECT_EQ(form->RecentFiles().size(), 7u);
  EXPECT_EQ(std::count(form->RecentFiles().begin(), form->RecentFiles().end(), saves[8].native()), 0);
  EXPECT_FALSE(form->Recent8.Visible());

  // Kept from one run to the next.
  const std::vector<base::PathString> kept = form->RecentFiles();
  backend.CloseWindow();
  ASSERT_TRUE(settings.key);
  EXPECT_EQ(settings.key->recent, kept);
  Start();
  EXPECT_EQ(form->RecentFiles(), kept);
  EXPECT_EQ(form->Recent1.Caption(), "&1 Data008.dat");
}

// The restore dialog, driven as a person would: what it lists, and what 復元 does.
class RestoreDialogTest : public SafeSaving {
 protected:
  // The dialog from its menu item, `act` run in it (InDialogOf).
  void InDialog(std::function<void(TRestoreDialog&)> act) { InDialogOf<TRestoreDialog>(form->KR1, act); }
  static std::string Cell(const TRestoreDialog& d, size_t row, size_t column) {
    return base::Utf8FromSjis(d.List.Rows().at(row).at(column));
  }
};

TEST_F(RestoreDialogTest, ListsNewestFirstWithWhatWasDoneAndWhatTheSaveHeld) {
  InDialog([&](TRestoreDialog& d) {
    EXPECT_TRUE(d.List.Rows().empty());
    EXPECT_EQ(d.List.ItemIndex(), -1);
    EXPECT_FALSE(d.RestoreButton.Enabled());
  });
  Open(save);
  PasteOver(form->MaskEdit15, "99");
  SaveAs(save);
  const Path memory = dir / "Memory.dat";
  testsupport::WriteBytes(memory, testsupport::MemoryBytes());
  backend.AnswerFileDialog(memory.native());
  ASSERT_TRUE(backend.ChooseMenu(form->KONN1));
  EXPECT_EQ(NextMessage(), "ふゆ・ｂａｒｄ|書き換えました|0");

  InDialog([&](TRestoreDialog& d) {
    EXPECT_EQ(d.Caption(), Sjis("バックアップから復元"));
    ASSERT_EQ(d.List.Rows().size(), 2u);
    EXPECT_EQ(d.List.ItemIndex(), 0);  // the newest is selected
    EXPECT_TRUE(d.RestoreButton.Enabled());
    EXPECT_EQ(Cell(d, 0, 1), "ＣＧ オールON Memory.dat");
    EXPECT_EQ(Cell(d, 1, 1), "名前を付けて保存 Data001.dat, PlayList.dat");
    const SampleSave sample = DefaultSampleSave();
    EXPECT_EQ(Cell(d, 1, 2), std::to_string(sample.world.year + 1) + "年" + std::to_string(sample.world.month) +
                                 "月" + std::to_string(sample.world.day) + "日 " + sample.characters[0].nameUtf8);
    EXPECT_EQ(Cell(d, 0, 2), "");
    EXPECT_EQ(Cell(d, 0, 0).size(), 19u);  // "YYYY/MM/DD hh:mm:ss"
    backend.SelectRow(d.List, -1);
    EXPECT_FALSE(d.RestoreButton.Enabled());
    backend.Click(d.OpenFolderButton);
  });
  ASSERT_EQ(backend.FoldersOpened().size(), 1u);
  EXPECT_EQ(backend.FoldersOpened()[0], (dir / "backups").native());

  // A point of a newer version is shown last, explained, and not offered.
  fs::create_directories(dir / "backups" / "20250102-030405-006");
  testsupport::WriteText(dir / "backups" / "20250102-030405-006" / datafiles::kManifestName,
                         R"({"created":"2025-01-02T03:04:05+09:00","action":"merge","version":"9","files":[]})");
  InDialog([&](TRestoreDialog& d) {
    ASSERT_EQ(d.List.Rows().size(), 3u);
    EXPECT_EQ(Cell(d, 2, 0), "2025/01/02 03:04:05");
    EXPECT_EQ(Cell(d, 2, 1), "読み込めないバックアップ（復元できません）");
    backend.SelectRow(d.List, 2);
    EXPECT_FALSE(d.RestoreButton.Enabled());
    backend.SelectRow(d.List, 1);
    EXPECT_TRUE(d.RestoreButton.Enabled());
  });
  EXPECT_TRUE(fs::exists(dir / "backups" / "20250102-030405-006" / datafiles::kManifestName));
}

TEST_F(RestoreDialogTest, RestoringASaveAsBringsBothFilesBackAndReloadsTheOpenSave) {
  const std::vector<uint8_t> saveBefore = ReadBytes(save);
  const std::string listBefore = ReadText(dir / "PlayList.dat");
  Open(save);
  PasteOver(form->MaskEdit15, "99");
  SaveAs(save);
  const std::vector<uint8_t> saved = ReadBytes(save);
  const std::string listSaved = ReadText(dir / "PlayList.dat");
  ASSERT_NE(saved, saveBefore);

  InDialog([&](TRestoreDialog& d) {
    backend.AnswerMessageBox(ui::kIdYes);  // yes, put them back
    backend.Click(d.RestoreButton);
    EXPECT_EQ(NextMessage(), "ふゆ・ｂａｒｄ エディタ|次のファイルをバックアップの内容に戻しますか？\n\n" +
                                 save.u8string() + "\n" + (dir / "PlayList.dat").u8string() + "|292");
    EXPECT_EQ(NextMessage(), "ふゆ・ｂａｒｄ|次のファイルを元に戻しました。\n\n" + save.u8string() + "\n" +
                                 (dir / "PlayList.dat").u8string() + "|0");
    ASSERT_EQ(d.List.Rows().size(), 2u);  // the restore's own restore point is listed now
    EXPECT_EQ(Cell(d, 0, 1), "復元 Data001.dat, PlayList.dat");
  });
  EXPECT_EQ(ReadBytes(save), saveBefore);
  EXPECT_EQ(ReadText(dir / "PlayList.dat"), listBefore);
  EXPECT_EQ(form->MaskEdit15.Text(), std::to_string(DefaultSampleSave().world.land));  // reloaded
  EXPECT_FALSE(form->HasUnsavedChanges());

  // The restore point the restore made undoes it.
  InDialog([&](TRestoreDialog& d) {
    backend.AnswerMessageBox(ui::kIdYes);
    backend.Click(d.RestoreButton);
    NextMessage();
    NextMessage();
  });
  EXPECT_EQ(ReadBytes(save), saved);
  EXPECT_EQ(ReadText(dir / "PlayList.dat"), listSaved);
  EXPECT_EQ(form->MaskEdit15.Text(), "99");
}

TEST_F(RestoreDialogTest, ABackupFolderThatCannotBeReadIsAnErrorNotAnEmptyList) {
  testsupport::WriteText(dir / "backups", "a file where the folder should be");
  ASSERT_TRUE(backend.ChooseMenu(form->KR1));
  EXPECT_EQ(NextMessage(), "エラー|バックアップフォルダを読み込めません\n" + (dir / "backups").u8string() + "|48");
  EXPECT_EQ(NextMessage(), "(none)");  // and no dialog
}

TEST_F(RestoreDialogTest, RestoringTheOpenSaveAsksAboutItsUnsavedChangesFirst) {
  Open(save);
  SaveAs(save);
  PasteOver(form->MaskEdit15, "77");
  const std::vector<uint8_t> saved = ReadBytes(save);

  // キャンセル: the restore stops, the window keeps its changes, no file is written.
  InDialog([&](TRestoreDialog& d) {
    backend.AnswerMessageBox(ui::kIdYes);     // yes, put them back
    backend.AnswerMessageBox(ui::kIdCancel);  // ... but not over my changes
    backend.Click(d.RestoreButton);
    NextMessage();
    EXPECT_EQ(NextMessage(), kSaveChangesQuestion);
    EXPECT_EQ(NextMessage(), "(none)");
  });
  EXPECT_EQ(ReadBytes(save), saved);
  EXPECT_EQ(form->MaskEdit15.Text(), "77");
  EXPECT_EQ(RestorePoints().size(), 1u);

  // いいえ: the changes are dropped, the save comes back and is shown.
  InDialog([&](TRestoreDialog& d) {
    backend.AnswerMessageBox(ui::kIdYes);
    backend.AnswerMessageBox(ui::kIdNo);
    backend.Click(d.RestoreButton);
    NextMessage();
    EXPECT_EQ(NextMessage(), kSaveChangesQuestion);
    EXPECT_NE(NextMessage().find("次のファイルを元に戻しました。"), std::string::npos);
  });
  EXPECT_EQ(form->MaskEdit15.Text(), std::to_string(DefaultSampleSave().world.land));
  EXPECT_FALSE(form->HasUnsavedChanges());
}

#ifndef _WIN32
// Another FB_EDIT holding the writers' lock of `folder`: a process of its own, until it goes.
class OtherWriter {
 public:
  explicit OtherWriter(const Path& folder) {
    fs::create_directories(folder);
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(release[1]);
      const datafiles::WriterLock lock = datafiles::WriterLock::Acquire(folder.native());
      const char held = lock.held() ? 'y' : 'n';
      (void)!::write(ready[1], &held, 1);
      char c;
      (void)!::read(release[0], &c, 1);
      ::_exit(0);
    }
    ::close(release[0]);
    ::close(ready[1]);
    release_ = release[1];
    char c = 'n';
    (void)!::read(ready[0], &c, 1);
    ::close(ready[0]);
    held_ = c == 'y';
  }
  ~OtherWriter() { Stop(); }
  bool held() const { return held_; }
  void Stop() {
    if (release_ >= 0) ::close(std::exchange(release_, -1));
    if (pid_ > 0) ::waitpid(std::exchange(pid_, -1), nullptr, 0);
    held_ = false;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

// Another FB_EDIT holds the writers' lock: 上書き保存 waits with the window answering and
// saying so, and Esc ends the wait with nothing written and nothing to answer: the status bar
// says the save was not made, the changes stay unsaved.
TEST_F(SafeSaving, WaitingForAnotherWriterKeepsTheWindowAnsweringAndEscEndsIt) {
  Open(save);
  PasteOver(form->MaskEdit15, "99");
  const std::vector<uint8_t> before = ReadBytes(save);
  OtherWriter other(dir / "backups");
  ASSERT_TRUE(other.held());

  std::vector<std::string> seen;
  backend.WhileWaiting([&] {
    seen.push_back(base::Utf8FromSjis(form->StatusBar.SimpleText()));
    return seen.size() < 5;  // then Esc
  });
  ASSERT_TRUE(backend.ChooseMenu(form->KV1));
  EXPECT_EQ(backend.WaitSteps(), 5u);
  EXPECT_EQ(seen, std::vector<std::string>(5, "ほかの FB_EDIT の書き込みを待っています…"));
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(base::Utf8FromSjis(form->StatusBar.SimpleText()), "保存を取りやめました。");
  EXPECT_EQ(ReadBytes(save), before);
  EXPECT_TRUE(form->HasUnsavedChanges());

  other.Stop();
  ASSERT_TRUE(backend.ChooseMenu(form->KV1));  // no one to wait for now
  EXPECT_EQ(backend.WaitSteps(), 5u);
  EXPECT_NE(ReadBytes(save), before);
  EXPECT_FALSE(form->HasUnsavedChanges());
}

// The CG commands and the restore dialog wait the same way: Esc leaves the file alone and
// says so in the status bar, with no message to answer (the restore dialog stays open).
TEST_F(SafeSaving, EscEndingTheWaitOfACgCommandOrARestoreWritesNothingAndShowsNoMessage) {
  const Path memory = dir / "cg" / "Memory.dat";
  fs::create_directories(memory.parent_path());
  testsupport::WriteBytes(memory, testsupport::MemoryBytes(1300));
  datafiles::RestorePointStore store((dir / "backups").native());
  ASSERT_TRUE(store.Make(datafiles::RestoreAction::Edit, {save.native()}));
  SampleSave changed = DefaultSampleSave();
  changed.world.land = 7;
  testsupport::WriteBytes(save, SaveBytes(changed));  // what the restore would undo
  const std::vector<uint8_t> memoryBefore = ReadBytes(memory), saveBefore = ReadBytes(save);
  OtherWriter other(dir / "backups");
  ASSERT_TRUE(other.held());
  backend.WhileWaiting([] { return false; });  // Esc at once

  backend.AnswerFileDialog(memory.native());
  ASSERT_TRUE(backend.ChooseMenu(form->KONN1));
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(base::Utf8FromSjis(form->StatusBar.SimpleText()), "書き込みを取りやめました。");
  EXPECT_EQ(ReadBytes(memory), memoryBefore);

  InDialogOf<TRestoreDialog>(form->KR1, [&](TRestoreDialog& d) {
    backend.AnswerMessageBox(ui::kIdYes);  // yes, put it back (the newest point is selected)
    backend.Click(d.RestoreButton);
    NextMessage();
    EXPECT_EQ(NextMessage(), "(none)");
    EXPECT_EQ(d.ModalResult(), 0) << "the dialog stays open";
  });
  EXPECT_EQ(base::Utf8FromSjis(form->StatusBar.SimpleText()), "復元を取りやめました。");
  EXPECT_EQ(ReadBytes(save), saveBefore);
}

// A save opened through a linked folder is the file its restore points name (by the file the
// link leads to): restoring it asks about the window's unsaved changes and reloads it, and
// 名前を付けて保存 onto its real name knows it for the open save.
TEST_F(RestoreDialogTest, ASaveOpenedThroughALinkedFolderIsKnownByTheFileItself) {
  fs::create_directory_symlink(dir.path(), dir / "linked");
  const Path linked = dir / "linked" / "Data001.dat";
  const std::vector<uint8_t> saveBefore = ReadBytes(save);
  Open(linked);
  PasteOver(form->MaskEdit15, "99");
  SaveAs(linked);
  ASSERT_EQ(RestorePoints().size(), 1u);
  EXPECT_EQ(RestorePoints()[0].files[0].path, fs::canonical(save).native());
  PasteOver(form->MaskEdit15, "77");  // left unsaved

  InDialog([&](TRestoreDialog& d) {
    backend.AnswerMessageBox(ui::kIdYes);  // yes, put them back
    backend.AnswerMessageBox(ui::kIdNo);   // and drop my changes
    backend.Click(d.RestoreButton);
    NextMessage();
    EXPECT_EQ(NextMessage(), kSaveChangesQuestion);
    EXPECT_NE(NextMessage().find("次のファイルを元に戻しました。"), std::string::npos);
  });
  EXPECT_EQ(ReadBytes(save), saveBefore);
  EXPECT_EQ(form->MaskEdit15.Text(), std::to_string(DefaultSampleSave().world.land));  // reloaded
  EXPECT_FALSE(form->HasUnsavedChanges());

  // The game writes the save; the window saves onto the save's real name: the same file.
  SampleSave byGame = DefaultSampleSave();
  byGame.world.land = 7;
  testsupport::WriteBytes(save, SaveBytes(byGame));
  SaveAs(save);  // Enter: No
  EXPECT_EQ(NextMessage(), kChangedOnDisk);
  EXPECT_EQ(ReadBytes(save), SaveBytes(byGame));
}
#endif

TEST_F(RestoreDialogTest, AnEditMadeByTheCommandLineToolIsNamedAsSuch) {
  datafiles::RestorePointStore store((dir / "backups").native());
  ASSERT_TRUE(store.Make(datafiles::RestoreAction::Edit, {save.native()}));
  InDialog([&](TRestoreDialog& d) {
    ASSERT_EQ(d.List.Rows().size(), 1u);
    EXPECT_EQ(Cell(d, 0, 1), "編集 (fbedit) Data001.dat");
    EXPECT_TRUE(d.RestoreButton.Enabled());
  });
}

TEST_F(RestoreDialogTest, RestoringTheOldestOfAFullStoreAfterSavingFirstKeepsEveryPointItNeeds) {
  const std::vector<uint8_t> original = ReadBytes(save);
  Open(save);
  PasteOver(form->MaskEdit15, "99");
  SaveAs(save);  // the point to restore: the original save
  ASSERT_EQ(RestorePoints().size(), 1u);
  const std::string chosen = RestorePoints()[0].id;
  // 199 later points fill the store (numbered after the chosen one: they rank newer).
  const Path other = dir / "other.dat";
  testsupport::WriteText(other, "x");
  for (int i = 0; i < 199; ++i) {
    char id[32], created[40];
    std::snprintf(id, sizeof id, "20990101-%02d%02d%02d-000", i / 3600, i / 60 % 60, i % 60);
    std::snprintf(created, sizeof created, "2099-01-01T%02d:%02d:%02d+00:00", i / 3600, i / 60 % 60, i % 60);
    datafiles::RestorePoint point{id, created, datafiles::RestoreAction::CgOn, "0.16a",
                                  {{other.native(), 1, base::PathFromAscii("other.dat")}}};
    point.sequence = 1000 + i;  // made after the chosen one
    fs::create_directories(dir / "backups" / id);
    testsupport::WriteText(dir / "backups" / id / "other.dat", "x");
    testsupport::WriteText(dir / "backups" / id / datafiles::kManifestName, *datafiles::ManifestJson(point));
  }
  PasteOver(form->MaskEdit15, "77");  // unsaved: はい saves it first, a second new point

  InDialog([&](TRestoreDialog& d) {
    ASSERT_EQ(d.List.Rows().size(), 200u);
    ASSERT_EQ(d.Points().back().id, chosen);  // the oldest, at the bottom
    backend.SelectRow(d.List, 199);
    backend.AnswerMessageBox(ui::kIdYes);  // put the files back
    backend.AnswerMessageBox(ui::kIdYes);  // after saving my changes
    backend.Click(d.RestoreButton);
    NextMessage();
    EXPECT_EQ(NextMessage(), kSaveChangesQuestion);
    EXPECT_NE(NextMessage().find("次のファイルを元に戻しました。"), std::string::npos);
  });
  EXPECT_EQ(ReadBytes(save), original);
  std::vector<std::string> ids;
  std::vector<datafiles::RestoreAction> actions;
  for (const datafiles::RestorePoint& p : RestorePoints()) {
    ids.push_back(p.id);
    actions.push_back(p.action);
  }
  EXPECT_NE(std::find(ids.begin(), ids.end(), chosen), ids.end()) << "the restored point is kept";
  EXPECT_EQ(std::count(actions.begin(), actions.end(), datafiles::RestoreAction::Save), 1) << "the save of my changes";
  EXPECT_EQ(std::count(actions.begin(), actions.end(), datafiles::RestoreAction::Restore), 1) << "the restore's own";
}

TEST_F(RestoreDialogTest, NoLeavesEverythingAndAFailedRestoreSaysWhichFilesCameBack) {
  Open(save);
  SaveAs(save);
  const std::vector<uint8_t> saved = ReadBytes(save);
  InDialog([&](TRestoreDialog& d) {
    backend.Click(d.RestoreButton);  // Enter: No
    EXPECT_NE(NextMessage().find("|次のファイルをバックアップの内容に戻しますか？"), std::string::npos);
    EXPECT_EQ(NextMessage(), "(none)");
    EXPECT_EQ(d.List.Rows().size(), 1u);
  });
  EXPECT_EQ(ReadBytes(save), saved);

  // The copy of the save is damaged: the list comes back, the save does not.
  const datafiles::RestorePoint point = RestorePoints().front();
  testsupport::WriteText(dir / "backups" / point.id / point.files[0].copy, "damaged");
  testsupport::WriteText(dir / "PlayList.dat", "changed");
  InDialog([&](TRestoreDialog& d) {
    backend.AnswerMessageBox(ui::kIdYes);
    backend.Click(d.RestoreButton);
    NextMessage();
    const std::string report = NextMessage();
    EXPECT_NE(report.find("一部のファイルだけを元に戻しました。"), std::string::npos) << report;
    EXPECT_NE(report.find("元に戻したファイル:\n" + (dir / "PlayList.dat").u8string()), std::string::npos) << report;
    EXPECT_NE(report.find("元に戻せなかったファイル:\n" + save.u8string() + " (バックアップのコピーがないか壊れています)"),
              std::string::npos)
        << report;
  });
  EXPECT_EQ(ReadBytes(save), saved);
  EXPECT_EQ(ReadText(dir / "PlayList.dat"), ReadText(dir / "backups" / point.id / point.files[1].copy));
}

// Below the list: what restoring the chosen point would change against the files now.
class RestorePreviewTest : public RestoreDialogTest {
 protected:
  // The preview's rows, "file|target|item|now|after" each, and its count line.
  static std::vector<std::string> PreviewRows(const TRestoreDialog& d) {
    std::vector<std::string> rows;
    for (const ui::TListView::Row& r : d.PreviewList.Rows()) {
      std::string text;
      for (const std::string& cell : r) text += (text.empty() ? "" : "|") + base::Utf8FromSjis(cell);
      rows.push_back(text);
    }
    return rows;
  }
  static std::string Count(const TRestoreDialog& d) { return base::Utf8FromSjis(d.PreviewCount.Caption()); }
};

TEST_F(RestorePreviewTest, ShowsTheValuesLinesAndGalleryFlagsARestoreWouldChange) {
  const SampleSave sample = DefaultSampleSave();
  Open(save);
  PasteOver(form->MaskEdit15, "99");
  SaveAs(save);  // point 1: the save and its slot list as they were
  const Path memory = dir / "Memory.dat";
  const std::vector<uint8_t> galleryBefore = testsupport::MemoryBytes();
  testsupport::WriteBytes(memory, galleryBefore);
  backend.AnswerFileDialog(memory.native());
  ASSERT_TRUE(backend.ChooseMenu(form->KONN1));  // point 0: Memory.dat before all on
  NextMessage();
  const int onBefore = *datafiles::CountCgFlagsOn(std::string(galleryBefore.begin(), galleryBefore.end()));

  InDialog([&](TRestoreDialog& d) {
    ASSERT_EQ(d.PreviewList.Columns().size(), 5u);
    EXPECT_EQ(base::Utf8FromSjis(d.PreviewList.Columns()[3].Caption), "今");
    EXPECT_EQ(base::Utf8FromSjis(d.PreviewList.Columns()[4].Caption), "復元後");
    EXPECT_EQ(PreviewRows(d),
              (std::vector<std::string>{"Memory.dat|ＣＧ|ONのフラグ|184 / 184|" + std::to_string(onBefore) + " / 184"}));
    EXPECT_EQ(Count(d), "1 件の違い");

    backend.SelectRow(d.List, 1);
    // The save's values that 上書き保存 changed (also what it wrote of an item's bonuses),
    // then the slot list's line.
    const std::vector<std::string> rows = PreviewRows(d);
    const std::string land = "Data001.dat|国|" + base::Utf8FromSjis(datafiles::EditLabel(datafiles::EditKey::land)) +
                             "|99|" + std::to_string(sample.world.land);
    EXPECT_NE(std::find(rows.begin(), rows.end(), land), rows.end());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().substr(0, rows.back().rfind("|", rows.back().rfind("|") - 1)),
              "PlayList.dat|Data001.dat|保存した日時");
    EXPECT_EQ(rows.back().substr(rows.back().rfind("|")), "|2020/01/02  03:04:05 AM") << "the line as it was";
    EXPECT_EQ(Count(d), std::to_string(rows.size()) + " 件の違い");

    backend.SelectRow(d.List, -1);
    EXPECT_TRUE(d.PreviewList.Rows().empty());
    EXPECT_EQ(Count(d), "");
  });

  // A file gone now is a difference of its own.
  fs::remove(save);
  InDialog([&](TRestoreDialog& d) {
    backend.SelectRow(d.List, 1);
    ASSERT_FALSE(PreviewRows(d).empty());
    EXPECT_EQ(PreviewRows(d)[0], "Data001.dat||ファイル|（今はありません）|" + std::to_string(sample.world.year + 1) + "年" +
                                     std::to_string(sample.world.month) + "月" + std::to_string(sample.world.day) +
                                     "日 " + sample.characters[0].nameUtf8);
  });
}

TEST_F(RestorePreviewTest, NoDifferenceIsSaidAndRestoreWritesNothing) {
  datafiles::RestorePointStore store((dir / "backups").native());
  ASSERT_TRUE(store.Make(datafiles::RestoreAction::Edit, {save.native(), (dir / "PlayList.dat").native()}));
  // A point of a newer version, listed last.
  fs::create_directories(dir / "backups" / "20250102-030405-006");
  testsupport::WriteText(dir / "backups" / "20250102-030405-006" / datafiles::kManifestName,
                         R"({"created":"2025-01-02T03:04:05+09:00","action":"merge","version":"9","files":[]})");
  InDialog([&](TRestoreDialog& d) {
    EXPECT_TRUE(d.PreviewList.Rows().empty());
    EXPECT_EQ(Count(d), "違いはありません");
    EXPECT_TRUE(d.RestoreButton.Enabled());
    backend.Click(d.RestoreButton);
    EXPECT_EQ(NextMessage(), "ふゆ・ｂａｒｄ エディタ|ファイルは今もこのバックアップと同じです。復元しても何も変わりません。|64");
    EXPECT_EQ(NextMessage(), "(none)");  // no question, nothing written

    backend.SelectRow(d.List, 1);
    EXPECT_TRUE(d.PreviewList.Rows().empty());
    EXPECT_EQ(Count(d), "この版では読めないバックアップなので、復元したときの違いを表示できません");
  });
  EXPECT_EQ(RestorePoints().size(), 1u) << "no restore, no restore point";
}

}  // namespace
}  // namespace editor::testing
