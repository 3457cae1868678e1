// Following the open save while the game writes it: a window without changes takes the
// game's save in and keeps the old bytes, a window with changes asks once, the window's own
// writes are not the game's, a save that goes is reported, and the slot dialog's rows follow
// the folder.
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <functional>
#include <regex>

#ifdef _WIN32
#include <windows.h>
#undef MessageBox
#else
#include <unistd.h>
#endif

#include "datafiles/file_ref.h"
#include "datafiles/file_watch.h"
#include "datafiles/messages.h"
#include "datafiles/restore_point.h"
#include "editor/form/form_test_support.h"
#include "editor/form/restore_dialog.h"
#include "editor/form/slot_dialog.h"
#include "tests/support/backup_folder.h"
#include "tests/support/other_spellings.h"

namespace editor::testing {
namespace {

namespace stdfs = std::filesystem;
using base::Path;
using testsupport::DefaultSampleSave;
using testsupport::ReadText;
using testsupport::SampleSave;
using testsupport::SaveBytes;

testsupport::BackupFolderEnvironment* const kBackups = static_cast<testsupport::BackupFolderEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new testsupport::BackupFolderEnvironment));

constexpr char kQuestion[] =
    "ふゆ・ｂａｒｄ エディタ|ゲームが「Data001.dat」を書き換えました。\nゲームのデータを読み込みますか？\n\n"
    "はい: 読み込む（この画面の変更は消えます）\nいいえ: この画面の変更を残す|292";
constexpr char kKeptNote[] = "（書き換えられる前のセーブは「ファイル → バックアップから復元」で元に戻せます）";
constexpr char kChangedOnDisk[] =
    "ふゆ・ｂａｒｄ エディタ|「Data001.dat」は開いた後でほかのプログラム（ゲーム）によって書き換えられ"
    "ています。\n上書きすると、その変更は失われます。上書きしますか？|308";

// The sample save as the game keeps it: each item's bonuses those of its item, so that showing
// a character changes nothing.
SampleSave Sample() {
  SampleSave s = DefaultSampleSave();
  for (testsupport::SampleCharacter& c : s.characters) ApplyItemRules(c);
  return s;
}

// The game's save with other values: funds and the fourth character's combat.
SampleSave GameSave(int32_t funds, int32_t combat = 77) {
  SampleSave s = Sample();
  s.world.funds = funds;
  s.characters[3].combat = combat;
  return s;
}

std::string Bytes(const SampleSave& s) {
  const std::vector<uint8_t> bytes = SaveBytes(s);
  return std::string(bytes.begin(), bytes.end());
}

class Following : public FormTest {
 protected:
  void SetUp() override {
    testsupport::UseBackupFolder(dir / "backups");
    FormTest::SetUp();
    save = WriteSave("Data001.dat", Sample());
    testsupport::WriteText(dir / "PlayList.dat", testsupport::PlayListText(5));
  }
  void TearDown() override { testsupport::UseBackupFolder(kBackups->Folder()); }

  // The game saves: the same file written in place, a moment after the last write.
  void GameWrites(const Path& path, const std::string& bytes) {
    const auto before = stdfs::last_write_time(path);
    { std::fstream(path, std::ios::in | std::ios::out | std::ios::binary) << bytes; }
    stdfs::last_write_time(path, before + std::chrono::seconds(2));
  }
  void GameSaves(const SampleSave& s) { GameWrites(save, Bytes(s)); }
  // The game rewrites the save keeping its size and its last-write time.
  void GameWritesKeepingSizeAndTime(const std::string& bytes) {
    const auto before = stdfs::last_write_time(save);
    { std::fstream(save, std::ios::in | std::ios::out | std::ios::binary) << bytes; }
    stdfs::last_write_time(save, before);
  }
  // The bytes of each point, newest first.
  std::vector<std::string> Kept() {
    std::vector<std::string> kept;
    for (const datafiles::RestorePoint& p : Points()) {
      EXPECT_EQ(p.action, datafiles::RestoreAction::GameWrite);
      kept.push_back(ReadText(dir / "backups" / p.id / "Data001.dat"));
    }
    return kept;
  }
  // The clock's looks: a write is read once it has held still for one.
  void Looks(int count = 2) {
    for (int i = 0; i < count; ++i) backend.Tick(form->FollowTimer);
  }
  std::vector<datafiles::RestorePoint> Points() {
    return datafiles::RestorePointStore((dir / "backups").native()).List();
  }
  std::string Status() { return base::Utf8FromSjis(form->StatusBar.SimpleText()); }

  Path save;
};

TEST_F(Following, ACleanWindowTakesTheGamesSaveInAndKeepsTheOldBytesInARestorePoint) {
  EXPECT_FALSE(form->FollowTimer.Enabled()) << "nothing to look at before a save is held";
  Open(save);
  ASSERT_TRUE(form->FollowTimer.Enabled());
  EXPECT_EQ(form->FollowTimer.Interval(), 1000u);
  backend.Press(form->SpeedButton4);
  backend.ClickInto(form->MaskEdit5);
  const std::string old = ReadText(save);
  Looks(3);
  EXPECT_TRUE(Points().empty());
  EXPECT_EQ(Status(), "");

  GameSaves(GameSave(4242));
  Looks(1);
  EXPECT_EQ(form->MaskEdit13.Text(), std::to_string(Sample().world.funds)) << "read once it held still for a look";
  Looks(1);
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(form->MaskEdit13.Text(), "4242");
  EXPECT_EQ(form->Session().currentCharacter, 3) << "the same character shown";
  EXPECT_TRUE(form->SpeedButton4.Down());
  EXPECT_EQ(form->MaskEdit3.Text(), "77");
  EXPECT_EQ(form->FocusedControl(), &form->MaskEdit5) << "the focus kept";
  EXPECT_EQ(form->UndoCount(), 0u);
  EXPECT_FALSE(form->HasUnsavedChanges());
  EXPECT_TRUE(std::regex_match(Status(), std::regex("ゲームがセーブを書き換えたので読み込み直しました（\\d\\d:\\d\\d:\\d\\d）")))
      << Status();
  std::vector<datafiles::RestorePoint> points = Points();
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].action, datafiles::RestoreAction::GameWrite);
  ASSERT_EQ(points[0].files.size(), 1u);
  EXPECT_EQ(points[0].files[0].path, save.native());
  EXPECT_EQ(ReadText(dir / "backups" / points[0].id / "Data001.dat"), old);

  // The game writes the same save again: nothing to keep, nothing to say.
  form->StatusBar.SetSimpleText("");
  GameWrites(save, ReadText(save));
  Looks(3);
  EXPECT_EQ(Points().size(), 1u);
  EXPECT_EQ(Status(), "");

  // A second save of the game: the save it overwrote is kept too.
  const std::string second = ReadText(save);
  GameSaves(GameSave(5151));
  Looks();
  EXPECT_EQ(form->MaskEdit13.Text(), "5151");
  points = Points();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(ReadText(dir / "backups" / points[0].id / "Data001.dat"), second);
}

TEST_F(Following, AWindowWithChangesAsksOnceAndNoKeepsItsValuesUntilTheGuardAsksAgain) {
  Open(save);
  PasteOver(form->MaskEdit15, "99");
  GameSaves(GameSave(4242));
  Looks();  // no answer queued: Enter, the default
  EXPECT_EQ(NextMessage(), kQuestion);
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(form->MaskEdit15.Text(), "99");
  EXPECT_EQ(form->MaskEdit13.Text(), std::to_string(DefaultSampleSave().world.funds));
  EXPECT_TRUE(form->HasUnsavedChanges());
  Looks(5);
  EXPECT_EQ(NextMessage(), "(none)") << "one question per change on disk";
  EXPECT_EQ(Kept(), std::vector<std::string>{Bytes(Sample())}) << "the save the window read, whatever the answer";

  // 上書き保存 would overwrite the game's save: the guard still asks (Enter: No).
  ASSERT_TRUE(backend.PressShortCut('S'));
  EXPECT_EQ(NextMessage(), kChangedOnDisk);
  EXPECT_EQ(ReadText(save), Bytes(GameSave(4242)));

  // The game saves again: a new change, a new question; はい takes it in.
  const std::string overwritten = ReadText(save);
  GameSaves(GameSave(5151));
  backend.AnswerMessageBox(ui::kIdYes);
  Looks();
  EXPECT_EQ(NextMessage(), kQuestion);
  EXPECT_EQ(form->MaskEdit13.Text(), "5151");
  EXPECT_EQ(form->MaskEdit15.Text(), std::to_string(DefaultSampleSave().world.land));
  EXPECT_FALSE(form->HasUnsavedChanges());
  // Every save the game overwrote: the one the window read and the game's first, never taken in.
  EXPECT_EQ(Kept(), (std::vector<std::string>{overwritten, Bytes(Sample())}));
}

TEST_F(Following, AnInactiveWindowFlashesItsButtonAndAsksWhenItIsActivatedAgain) {
  Open(save);
  PasteOver(form->MaskEdit15, "99");
  backend.Deactivate(*form);  // the person went back to the game
  GameSaves(GameSave(4242));
  Looks(4);
  EXPECT_EQ(NextMessage(), "(none)") << "no box over the game";
  EXPECT_TRUE(form->Attention());
  backend.Activate(*form);
  EXPECT_FALSE(form->Attention());
  EXPECT_EQ(NextMessage(), kQuestion);
  EXPECT_EQ(form->MaskEdit15.Text(), "99");
  backend.Deactivate(*form);
  backend.Activate(*form);
  Looks(3);
  EXPECT_EQ(NextMessage(), "(none)");

  // Changes taken back before the window is active again leave nothing to ask about.
  backend.Deactivate(*form);
  GameSaves(GameSave(5151));
  Looks();
  EXPECT_TRUE(form->Attention());
  PasteOver(form->MaskEdit15, std::to_string(DefaultSampleSave().world.land));
  ASSERT_FALSE(form->HasUnsavedChanges());
  backend.Activate(*form);
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(form->MaskEdit13.Text(), "5151");
}

TEST_F(Following, ASaveTheGameEmptiesCutsShortOrDeletesIsKeptAtOnceAndTheStatusSaysHowToGetItBack) {
  const struct {
    const char* how;
    std::function<void(const Path&)> write;
    std::string status;
  } cases[] = {
      {"emptied", [](const Path& f) { testsupport::WriteText(f, ""); },
       std::string("「Data001.dat」がセーブデータでない内容に書き換えられました") + kKeptNote},
      {"cut short", [](const Path& f) { stdfs::resize_file(f, 1000); },
       std::string("「Data001.dat」がセーブデータでない内容に書き換えられました") + kKeptNote},
      {"deleted", [](const Path& f) { stdfs::remove(f); },
       std::string("「Data001.dat」が見つかりません（削除されたか名前が変わりました）") + kKeptNote},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    testsupport::UseBackupFolder(dir / "backups" / c.how);
    testsupport::WriteBytes(save, SaveBytes(Sample()));
    Open(save);
    Looks(2);
    c.write(save);
    Looks(1);
    const std::vector<datafiles::RestorePoint> points =
        datafiles::RestorePointStore((dir / "backups" / c.how).native()).List();
    ASSERT_EQ(points.size(), 1u) << "kept as soon as the file stopped being the save";
    EXPECT_EQ(points[0].action, datafiles::RestoreAction::GameWrite);
    EXPECT_EQ(ReadText(dir / "backups" / c.how / points[0].id / "Data001.dat"), Bytes(Sample()));
    Looks(3);
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(datafiles::RestorePointStore((dir / "backups" / c.how).native()).List().size(), 1u) << "once";
    EXPECT_EQ(form->MaskEdit13.Text(), std::to_string(Sample().world.funds)) << "the window keeps its values";
    EXPECT_EQ(NextMessage(), "(none)");
  }
}

TEST_F(Following, AHalfWrittenSaveIsNeitherShownNorKept) {
  Open(save);
  const std::string game = Bytes(GameSave(4242));
  // The game writes its save in two pieces with a pause between; each look finds other bytes.
  std::string mixed = Bytes(Sample());
  mixed.replace(0, 1000, game.substr(0, 1000));
  GameWrites(save, mixed);
  Looks(1);
  GameWrites(save, game);
  Looks(1);
  EXPECT_EQ(form->MaskEdit13.Text(), std::to_string(Sample().world.funds));
  Looks(1);
  EXPECT_EQ(form->MaskEdit13.Text(), "4242");
  EXPECT_EQ(Kept(), std::vector<std::string>{Bytes(Sample())}) << "no mixed save among the kept ones";
}

TEST_F(Following, ARewriteThatKeepsTheSizeAndTheTimeIsTakenIn) {
  Open(save);
  Looks(2);
  GameWritesKeepingSizeAndTime(Bytes(GameSave(4242)));
  Looks(datafiles::FileWatch::kContentLooks + 1);
  EXPECT_EQ(form->MaskEdit13.Text(), "4242");
  EXPECT_EQ(Kept(), std::vector<std::string>{Bytes(Sample())});

  // A new file renamed over it, with the same size and time.
  Looks(2);
  const Path temp = dir / "Data001.tmp";
  testsupport::WriteText(temp, Bytes(GameSave(5151)));
  stdfs::last_write_time(temp, stdfs::last_write_time(save));
  stdfs::rename(temp, save);
  Looks(datafiles::FileWatch::kContentLooks + 1);
  EXPECT_EQ(form->MaskEdit13.Text(), "5151");
}

TEST_F(Following, ChangesTakenBackAfterNoLeaveTheStatusSayingTheDiskDiffersAndF5ReadsItAgain) {
  Open(save);
  PasteOver(form->MaskEdit15, "99");
  GameSaves(GameSave(4242));
  Looks();  // いいえ, the answer of Enter
  EXPECT_EQ(NextMessage(), kQuestion);
  Looks(2);
  EXPECT_EQ(Status().find("ディスク"), std::string::npos) << "unsaved changes: nothing yet";
  ASSERT_TRUE(backend.ChooseMenu(form->KU1));  // 元に戻す
  ASSERT_FALSE(form->HasUnsavedChanges());
  Looks(1);
  EXPECT_EQ(Status(),
            "ディスクの「Data001.dat」はこの画面と違うデータです（ゲームが書き換えました）。"
            "ファイル → ディスクから読み込み直す（F5）で読み込めます");
  EXPECT_EQ(form->MaskEdit13.Text(), std::to_string(Sample().world.funds));

  EXPECT_TRUE(form->KRD1.Enabled());
  ASSERT_TRUE(backend.PressShortCut(ui::TShortCut::Function(5)));
  EXPECT_EQ(NextMessage(), "(none)") << "nothing to lose: no question";
  EXPECT_EQ(form->MaskEdit13.Text(), "4242");
  EXPECT_TRUE(std::regex_match(Status(), std::regex("ディスクから読み込み直しました（\\d\\d:\\d\\d:\\d\\d）"))) << Status();
  EXPECT_EQ(Kept(), std::vector<std::string>{Bytes(Sample())});

  // With unsaved changes it asks first; Enter keeps them.
  PasteOver(form->MaskEdit15, "99");
  ASSERT_TRUE(backend.ChooseMenu(form->KRD1));
  EXPECT_EQ(NextMessage(), "ふゆ・ｂａｒｄ エディタ|「Data001.dat」をディスクから読み込み直しますか？\nこの画面の変更は消えます。|292");
  EXPECT_EQ(form->MaskEdit15.Text(), "99");
}

// F5 with unsaved changes takes in the save as it is once the person has answered: the game
// may have saved while the question was open.
TEST_F(Following, F5TakesInTheSaveAsItIsOnceTheQuestionIsAnswered) {
  Open(save);
  PasteOver(form->MaskEdit15, "99");
  backend.AnswerMessageBox(ui::kIdYes, [&] { GameSaves(GameSave(4242)); });
  ASSERT_TRUE(backend.PressShortCut(ui::TShortCut::Function(5)));
  NextMessage();
  EXPECT_EQ(form->MaskEdit13.Text(), "4242");
  EXPECT_EQ(Kept(), std::vector<std::string>{Bytes(Sample())});
}

TEST_F(Following, TheWindowsOwnWritesAreNotTheGames) {
  Open(save);
  PasteOver(form->MaskEdit15, "99");
  ASSERT_TRUE(backend.PressShortCut('S'));  // 上書き保存
  EXPECT_EQ(NextMessage(), "(none)");
  Looks(3);
  PasteOver(form->MaskEdit16, "98");
  SaveAs(save);
  Looks(3);
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(Status().find("ゲーム"), std::string::npos) << "only the save's own report: " << Status();
  std::vector<datafiles::RestorePoint> points = Points();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].action, datafiles::RestoreAction::SaveAs);

  // A restore of the open save reloads it itself.
  InDialogOf<TRestoreDialog>(form->KR1, [&](TRestoreDialog& d) {
    backend.SelectRow(d.List, 1);
    backend.AnswerMessageBox(ui::kIdYes);
    backend.Click(d.RestoreButton);
    NextMessage();
    NextMessage();
    Looks(3);  // the window looks on under the dialog
  });
  EXPECT_EQ(form->MaskEdit15.Text(), std::to_string(DefaultSampleSave().world.land));
  Looks(3);
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(Status().find("ゲーム"), std::string::npos) << "only the restore's own report: " << Status();
  points = Points();
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].action, datafiles::RestoreAction::Restore);
}

// After いいえ and every change taken back, 上書き保存 writes the very bytes the window read over
// the game's save: still the window's own write, not a save of the game's.
TEST_F(Following, WritingTheBytesTheWindowReadOverTheGamesSaveIsTheWindowsOwnWrite) {
  Open(save);
  PasteOver(form->MaskEdit15, "99");
  GameSaves(GameSave(4242));
  Looks();  // いいえ
  EXPECT_EQ(NextMessage(), kQuestion);
  ASSERT_TRUE(backend.ChooseMenu(form->KU1));  // 元に戻す
  ASSERT_FALSE(form->HasUnsavedChanges());
  backend.AnswerMessageBox(ui::kIdYes);
  ASSERT_TRUE(backend.PressShortCut('S'));
  EXPECT_EQ(NextMessage(), kChangedOnDisk);
  ASSERT_EQ(ReadText(save), Bytes(Sample()));
  Looks(3);
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(Status().find("ゲーム"), std::string::npos) << Status();
  EXPECT_EQ(form->MaskEdit13.Text(), std::to_string(Sample().world.funds));
  // The save the window read, kept when the game wrote over it, and the game's, kept by the save.
  const std::vector<datafiles::RestorePoint> points = Points();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].action, datafiles::RestoreAction::Save);
  EXPECT_EQ(points[1].action, datafiles::RestoreAction::GameWrite);
}

// The game saves twice while a message box of the window is open: each save it overwrote is
// kept, nothing is asked meanwhile, and once the box is closed the window asks once, about the
// save as it is then.
TEST_F(Following, SavesTheGameWritesWhileAMessageBoxIsOpenAreKeptAndAskedAboutAfterwards) {
  Open(save);
  PasteOver(form->MaskEdit15, "99");
  backend.AnswerMessageBox(ui::kIdCancel, [&] {
    GameSaves(GameSave(4242));
    Looks();
    GameSaves(GameSave(5151));
    Looks();
  });
  ASSERT_TRUE(backend.ChooseMenu(form->KO1));  // 開く asks about the changes first
  EXPECT_EQ(NextMessage(), kSaveChangesQuestion);
  EXPECT_EQ(NextMessage(), "(none)") << "nothing asked over the box";
  EXPECT_EQ(Kept(), (std::vector<std::string>{Bytes(GameSave(4242)), Bytes(Sample())}));
  EXPECT_EQ(form->MaskEdit15.Text(), "99");

  backend.AnswerMessageBox(ui::kIdYes);
  Looks(1);
  EXPECT_EQ(NextMessage(), kQuestion);
  EXPECT_EQ(form->MaskEdit13.Text(), "5151");
  Looks(3);
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(Kept().size(), 2u);
}

// The same under a dialog: the window without changes reloads once the dialog is closed; the
// window's own question box is no exception either.
TEST_F(Following, SavesTheGameWritesWhileADialogIsOpenAreKeptAndTakenInAfterwards) {
  Open(save);
  InDialogOf<TSlotDialog>(form->KSL1, [&](TSlotDialog&) {
    GameSaves(GameSave(4242));
    Looks();
    GameSaves(GameSave(5151));
    Looks();
    EXPECT_EQ(form->MaskEdit13.Text(), std::to_string(Sample().world.funds)) << "nothing reloaded under the dialog";
  });
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(Kept(), (std::vector<std::string>{Bytes(GameSave(4242)), Bytes(Sample())}));
  Looks(1);
  EXPECT_EQ(form->MaskEdit13.Text(), "5151");
  EXPECT_TRUE(std::regex_match(Status(), std::regex("ゲームがセーブを書き換えたので読み込み直しました（\\d\\d:\\d\\d:\\d\\d）")))
      << Status();

  // Its own question open: the game writes again twice; Yes takes in the newest.
  PasteOver(form->MaskEdit15, "99");
  GameSaves(GameSave(6161));
  backend.AnswerMessageBox(ui::kIdYes, [&] {
    GameSaves(GameSave(7171));
    Looks();
    GameSaves(GameSave(8181));
    Looks();
  });
  Looks();
  EXPECT_EQ(NextMessage(), kQuestion);
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(form->MaskEdit13.Text(), "8181");
  Looks(3);
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(Kept(), (std::vector<std::string>{Bytes(GameSave(7171)), Bytes(GameSave(6161)), Bytes(GameSave(5151)),
                                              Bytes(GameSave(4242)), Bytes(Sample())}));
}

// The game saves and, before a look has seen it, the window writes over the file (はい to the
// guard) or restores it: the save the window read is kept all the same, beside the write's own
// point of the game's save.
TEST_F(Following, WritingOverTheGamesSaveBeforeALookSawItKeepsTheSaveTheWindowRead) {
  const auto pointsOf = [&](datafiles::RestoreAction action) {
    std::vector<std::string> kept;
    for (const datafiles::RestorePoint& p : Points())
      if (p.action == action) kept.push_back(ReadText(dir / "backups" / p.id / "Data001.dat"));
    return kept;
  };
  Open(save);
  PasteOver(form->MaskEdit15, "99");
  GameSaves(GameSave(4242));
  backend.AnswerMessageBox(ui::kIdYes);
  ASSERT_TRUE(backend.PressShortCut('S'));
  EXPECT_EQ(NextMessage(), kChangedOnDisk);
  const std::string written = ReadText(save);
  EXPECT_NE(written, Bytes(GameSave(4242)));
  EXPECT_EQ(pointsOf(datafiles::RestoreAction::GameWrite), std::vector<std::string>{Bytes(Sample())});
  EXPECT_EQ(pointsOf(datafiles::RestoreAction::Save), std::vector<std::string>{Bytes(GameSave(4242))});

  // The game saves again; the window at once restores its save's point (the game's first save).
  GameSaves(GameSave(5151));
  InDialogOf<TRestoreDialog>(form->KR1, [&](TRestoreDialog& d) {
    backend.SelectRow(d.List, 0);
    backend.AnswerMessageBox(ui::kIdYes);  // restore these files?
    backend.Click(d.RestoreButton);
    while (NextMessage() != "(none)") {
    }
  });
  EXPECT_EQ(ReadText(save), Bytes(GameSave(4242)));
  EXPECT_EQ(pointsOf(datafiles::RestoreAction::GameWrite), (std::vector<std::string>{written, Bytes(Sample())}))
      << "what the window wrote, which the game overwrote before any look";
  EXPECT_EQ(pointsOf(datafiles::RestoreAction::Restore), std::vector<std::string>{Bytes(GameSave(5151))});
}

// A save opened under another name of its file (a linked folder, another drive, its short name,
// another spelling) is the file its restore points and its writes name.
TEST_F(Following, ASaveOpenedUnderAnotherNameIsTheFileItsPointsAndWritesName) {
  testsupport::OtherSpellings spellings(save, dir / "links");
  for (const std::string& why : spellings.Skipped()) std::printf("not tried: %s\n", why.c_str());
  const std::string land = std::to_string(Sample().world.land);
  int n = 0;
  for (const testsupport::OtherSpellings::Spelling& s : spellings.List()) {
    SCOPED_TRACE(s.what);
    const Path backups = dir / "backups" / std::to_string(++n);
    testsupport::UseBackupFolder(backups);
    testsupport::WriteBytes(save, SaveBytes(Sample()));
    if (form->HasUnsavedChanges()) backend.AnswerMessageBox(ui::kIdNo);
    Open(s.path);
    NextMessage();
    ASSERT_TRUE(form->Image() != nullptr);
    PasteOver(form->MaskEdit15, "99");
    ASSERT_TRUE(backend.PressShortCut('S'));  // a point of the save as it was
    PasteOver(form->MaskEdit16, "98");

    // Restoring that point from the window: its own save, its changes asked about, reloaded.
    InDialogOf<TRestoreDialog>(form->KR1, [&](TRestoreDialog& d) {
      backend.SelectRow(d.List, 0);
      backend.AnswerMessageBox(ui::kIdYes);  // restore these files?
      backend.AnswerMessageBox(ui::kIdNo);   // 変更を保存しますか？
      backend.Click(d.RestoreButton);
      NextMessage();
      EXPECT_EQ(NextMessage(), kSaveChangesQuestion);
      NextMessage();  // restored
      Looks(3);
    });
    EXPECT_EQ(ReadText(save), Bytes(Sample()));
    EXPECT_EQ(form->MaskEdit15.Text(), land) << "reloaded";
    EXPECT_FALSE(form->HasUnsavedChanges());
    Looks(3);
    EXPECT_EQ(NextMessage(), "(none)");
    EXPECT_EQ(Status().find("ゲーム"), std::string::npos) << Status();
    for (const datafiles::RestorePoint& p : datafiles::RestorePointStore(backups.native()).List())
      EXPECT_NE(p.action, datafiles::RestoreAction::GameWrite);

    // Save As onto the file under its own path: the open save, which the game has changed.
    PasteOver(form->MaskEdit15, "97");
    GameSaves(GameSave(4242));
    SaveAs(save);  // Enter: No
    EXPECT_EQ(NextMessage(), kChangedOnDisk);
    EXPECT_EQ(ReadText(save), Bytes(GameSave(4242)));
  }
}

// A save the game overwrote is kept under the path its file has (links resolved), as every
// restore point names its files.
TEST_F(Following, AKeptSaveNamesItsFileByItsFinalPath) {
  testsupport::OtherSpellings spellings(save, dir / "links");
  const std::optional<datafiles::FileRef> ref = datafiles::FileRefOf(save.native());
  ASSERT_TRUE(ref);
  for (const testsupport::OtherSpellings::Spelling& s : spellings.List()) {
    SCOPED_TRACE(s.what);
    const Path backups = dir / "kept" / std::to_string(&s - spellings.List().data());
    testsupport::UseBackupFolder(backups);
    testsupport::WriteBytes(save, SaveBytes(Sample()));
    Open(s.path);
    GameSaves(GameSave(4242));
    Looks();
    const std::vector<datafiles::RestorePoint> points = datafiles::RestorePointStore(backups.native()).List();
    ASSERT_EQ(points.size(), 1u);
    ASSERT_EQ(points[0].files.size(), 1u);
    EXPECT_EQ(points[0].files[0].path, ref->finalPath);
  }
}

TEST_F(Following, ASaveThatGoesIsReportedAndTheWindowKeepsItsValues) {
  Open(save);
  PasteOver(form->MaskEdit15, "99");
  stdfs::rename(save, dir / "Data009.dat");
  Looks();
  EXPECT_EQ(Status(), std::string("「Data001.dat」が見つかりません（削除されたか名前が変わりました）") + kKeptNote);
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(Kept(), std::vector<std::string>{Bytes(Sample())});
  EXPECT_EQ(form->MaskEdit15.Text(), "99");
  ASSERT_TRUE(backend.PressShortCut('S'));  // as for any missing file
  EXPECT_EQ(NextMessage(), "エラー|" + base::Utf8FromSjis(datafiles::messages::CannotOpenFile()) + "|48");
  EXPECT_FALSE(stdfs::exists(save));

  // Back under its name with the game's bytes: a change like any other.
  stdfs::rename(dir / "Data009.dat", save);
  GameSaves(GameSave(4242));
  Looks(3);
  EXPECT_EQ(NextMessage(), kQuestion);
}

TEST_F(Following, TheSlotDialogReadsAListItCouldNotReadAgainAtTheNextLook) {
  Open(save);
  const Path list = dir / "PlayList.dat";
#ifdef _WIN32
  // The game holds the list without sharing it.
  HANDLE held = CreateFileW(list.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const auto letGo = [&] { CloseHandle(held); };
#else
  if (geteuid() == 0) GTEST_SKIP() << "root reads a file without read permission";
  stdfs::permissions(list, stdfs::perms::none);
  const auto letGo = [&] { stdfs::permissions(list, stdfs::perms::owner_read | stdfs::perms::owner_write); };
#endif
  InDialogOf<TSlotDialog>(form->KSL1, [&](TSlotDialog& d) {
    EXPECT_EQ(base::Utf8FromSjis(d.NoticeLabel.Caption()),
              "セーブ一覧 (PlayList.dat) を読み込めません。フォルダにあるセーブファイルを表示しています。");
    EXPECT_TRUE(d.NoticeLabel.Visible());
    backend.Tick(d.FollowTimer);
    EXPECT_TRUE(d.NoticeLabel.Visible());
    letGo();  // readable again; no file changed
    backend.Tick(d.FollowTimer);
    EXPECT_FALSE(d.NoticeLabel.Visible());
    EXPECT_EQ(d.List.Rows().size(), 5u);
  });
}

TEST_F(Following, TheSlotDialogsRowsFollowTheFolderKeepingTheSelectedSlot) {
  Open(save);
  InDialogOf<TSlotDialog>(form->KSL1, [&](TSlotDialog& d) {
    ASSERT_EQ(d.List.Rows().size(), 5u);
    backend.SelectRow(d.List, 3);
    EXPECT_TRUE(backend.Tick(form->FollowTimer)) << "the window looks on while its dialog is up";
    EXPECT_TRUE(backend.Tick(d.FollowTimer));
    EXPECT_EQ(d.List.Rows().size(), 5u);

    GameWrites(dir / "PlayList.dat", testsupport::PlayListText(7));
    EXPECT_TRUE(backend.Tick(d.FollowTimer));
    EXPECT_EQ(d.List.Rows().size(), 5u) << "read once the write has held still for a look";
    backend.Tick(d.FollowTimer);
    EXPECT_EQ(d.List.Rows().size(), 7u);
    EXPECT_EQ(d.List.ItemIndex(), 3);

    // A listed save written by the game: its row shows its new first character's funds.
    GameWrites(save, Bytes(GameSave(4242)));
    backend.Tick(d.FollowTimer);
    backend.Tick(d.FollowTimer);
    EXPECT_EQ(base::Utf8FromSjis(d.List.Rows()[1][4]), "4242");
    EXPECT_EQ(d.List.ItemIndex(), 3);
  });
}

}  // namespace
}  // namespace editor::testing
