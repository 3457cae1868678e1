// The window says what it wrote: the status bar after every writing command, the hint of
// 上書き保存 naming the file it writes, and the CG commands' dialogs saying what they do.
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "editor/form/form_test_support.h"
#include "editor/form/restore_dialog.h"
#include "editor/form/slot_dialog.h"
#include "editor/form/write_report.h"
#include "tests/support/backup_folder.h"

namespace editor::testing {
namespace {

using base::Path;

TEST(WrittenText, NamesTheCommandTheFilesByNameAndTheTime) {
  const datafiles::LocalDateTime when{2026, 12, 13, 9, 5, 7};
  const base::Path folder = PathOf("C:/game/DATA/SAVE");
  const base::PathString save = (folder / "Data001.dat").native();
  const base::PathString list = (folder / "PlayList.dat").native();
  const base::PathString memory = (folder / "Memory.dat").native();
  struct Case {
    WrittenBy what;
    std::vector<base::PathString> files;
    const char* text;
  };
  const Case cases[] = {
      {WrittenBy::Save, {save}, "保存しました: Data001.dat（09:05:07）"},
      {WrittenBy::CgOn, {memory}, "ＣＧをすべて見られるようにしました: Memory.dat（09:05:07）"},
      {WrittenBy::CgOff, {memory}, "ＣＧをクリアしました: Memory.dat（09:05:07）"},
      {WrittenBy::Restore, {save, list}, "復元しました: Data001.dat, PlayList.dat（09:05:07）"},
  };
  for (const Case& c : cases) EXPECT_EQ(base::Utf8FromSjis(WrittenText(c.what, c.files, when)), c.text);
}

class WriteReport : public FormTest {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("FB_EDIT_BACKUP_DIR")) oldBackups = old;
    testsupport::UseBackupFolder(dir / "backups");
    FormTest::SetUp();
    testsupport::WriteText(dir / "PlayList.dat", testsupport::PlayListText(5));
    first = WriteSave("Data001.dat");
    second = WriteSave("Data002.dat");
  }
  void TearDown() override { testsupport::UseBackupFolder(oldBackups); }

  // The status bar's text, its clock replaced by "hh:mm:ss".
  std::string Status() const {
    static const std::regex clock("（[0-2][0-9]:[0-5][0-9]:[0-6][0-9]）");
    return std::regex_replace(base::Utf8FromSjis(form->StatusBar.SimpleText()), clock, "（hh:mm:ss）");
  }
  std::string Hint(const ui::TMenuItem& item) const { return base::Utf8FromSjis(item.Hint()); }

  std::string oldBackups;
  Path first, second;
};

TEST_F(WriteReport, EachSaveSaysWhichFileItWroteAndOverwriteNamesItsFile) {
  EXPECT_EQ(Hint(form->KV1), "現在のデータを開いたファイルに保存します");
  Open(first);
  EXPECT_EQ(Status(), "");  // opening writes nothing
  EXPECT_EQ(Hint(form->KV1), "Data001.dat に上書きします");

  ASSERT_TRUE(backend.PressShortCut('S'));
  EXPECT_EQ(Status(), "保存しました: Data001.dat（hh:mm:ss）");

  // Save As to another slot: 上書き保存 writes that one from now on, and says so.
  SaveAs(second);
  EXPECT_EQ(Status(), "保存しました: Data002.dat（hh:mm:ss）");
  EXPECT_EQ(Hint(form->KV1), "Data002.dat に上書きします");

  // The report stays until a hint replaces it.
  backend.HighlightMenu(form->KO1);
  EXPECT_EQ(Status(), "セーブデータファイルを開きます");
  backend.CloseMenu();

  // A save refused (a new name creates nothing) reports nothing.
  SaveAs(dir / "Data009.dat");
  EXPECT_EQ(NextMessage(), "エラー|ファイルが開けません|48");
  EXPECT_EQ(Status(), "");

  // The slot dialog's この枠に保存 is a save like the others.
  backend.AnswerModal([&](ui::TForm& shown) {
    auto& d = static_cast<TSlotDialog&>(shown);
    backend.SelectRow(d.List, 1);  // Data001
    backend.AnswerMessageBox(ui::kIdYes);
    backend.Click(d.SaveButton);
    NextMessage();
    backend.Click(d.CloseButton);
  });
  ASSERT_TRUE(backend.ChooseMenu(form->KSL1));
  EXPECT_EQ(Status(), "保存しました: Data001.dat（hh:mm:ss）");

  // A file without data holds no save: 上書き保存 names no file.
  testsupport::SampleSave noData = testsupport::DefaultSampleSave();
  noData.hasData = false;
  Open(WriteSave("Data003.dat", noData));
  NextMessage();
  EXPECT_EQ(Hint(form->KV1), "現在のデータを開いたファイルに保存します");
}

// PlayList.dat cannot be kept (larger than any game file, as when the game holds it): the
// question names it and the point that keeps the save alone; yes writes the save, and the
// status bar and the message say the save was written and the list was not.
TEST_F(WriteReport, ASlotListThatCannotBeKeptOrWrittenIsNamedAndTheSaveIsSaidWritten) {
  Open(first);
  PasteOver(form->MaskEdit15, "99");
  std::filesystem::resize_file(dir / "PlayList.dat", datafiles::kMaxKeptFileBytes + 1);
  backend.AnswerMessageBox(ui::kIdYes);
  ASSERT_TRUE(backend.PressShortCut('S'));
  const std::vector<datafiles::RestorePoint> points = datafiles::RestorePointStore((dir / "backups").native()).List();
  ASSERT_EQ(points.size(), 1u);
  ASSERT_EQ(points[0].files.size(), 1u) << "the save kept alone";
  EXPECT_EQ(NextMessage(), "ふゆ・ｂａｒｄ エディタ|「PlayList.dat」のバックアップを作成できません。\n「Data001.dat」だけを"
                           "バックアップしました（" + points[0].id + "）。このまま上書きしますか？|308");
  const std::string message = NextMessage();
  EXPECT_EQ(message.rfind("ふゆ・ｂａｒｄ エディタ|「Data001.dat」は保存しましたが、PlayList.dat は書き換えられませんでした。\n", 0),
            0u)
      << message;
  EXPECT_EQ(Status(), "保存しました: Data001.dat（hh:mm:ss）　PlayList.dat は書き換えられませんでした");
}

// The messages after a write that went wrong name the restore point, or say none was made.
TEST(RefusedWriteText, NamesThePointOrSaysThereIsNone) {
  datafiles::OverwriteOutcome outcome;
  outcome.status = datafiles::OverwriteStatus::ChangedAfterWrite;
  const base::PathString save = PathOf("C:/game/Data001.dat").native();
  EXPECT_EQ(base::Utf8FromSjis(RefusedWriteText(outcome, save)),
            "「Data001.dat」に書き込みましたが、その直後にほかのプログラム（ゲーム）がファイルを書き換えたか、"
            "置き換えました。\nバックアップは作成されていません。");
  outcome.status = datafiles::OverwriteStatus::WriteFailed;
  outcome.point = datafiles::RestorePoint{};
  outcome.point->id = "20261213-101522-123";
  EXPECT_EQ(base::Utf8FromSjis(RefusedWriteText(outcome, save)),
            "ファイルに書き込めません\n書き込む前のファイルはバックアップ（20261213-101522-123）から復元できます。");
  // The lock's own question names the lock file and why.
  const datafiles::BackupFailure lock{datafiles::BackupFailure::Kind::WriterLock, "", PathOf("C:/none/writer.lock").native(),
                                      std::nullopt};
  const std::string question = base::Utf8FromSjis(WriteWithoutRestorePointQuestion(lock, save));
  EXPECT_EQ(question.rfind("書き込み用のロックファイルを使えません（", 0), 0u) << question;
  EXPECT_NE(question.find("writer.lock\nバックアップなしで上書きしますか？"), std::string::npos) << question;
}

TEST_F(WriteReport, TheCgCommandsSayWhatTheyWillDoAndWhatTheyDid) {
  const Path memory = dir / "Memory.dat";
  testsupport::WriteBytes(memory, testsupport::MemoryBytes());
  backend.AnswerFileDialog(memory.native());
  ASSERT_TRUE(backend.ChooseMenu(form->KONN1));
  NextMessage();
  EXPECT_EQ(base::Utf8FromSjis(backend.DialogsShown().back().title), "ＣＧをすべて見られるようにする Memory.dat を選んでください");
  EXPECT_EQ(Status(), "ＣＧをすべて見られるようにしました: Memory.dat（hh:mm:ss）");

  backend.AnswerFileDialog(memory.native());
  ASSERT_TRUE(backend.ChooseMenu(form->KC1));
  NextMessage();
  EXPECT_EQ(base::Utf8FromSjis(backend.DialogsShown().back().title), "ＣＧをクリアする Memory.dat を選んでください");
  EXPECT_EQ(Status(), "ＣＧをクリアしました: Memory.dat（hh:mm:ss）");

  // Open borrows the same dialog: with the system's own title.
  backend.HighlightMenu(form->KO1);
  backend.CloseMenu();
  Open(first);
  EXPECT_EQ(backend.DialogsShown().back().title, "");
  EXPECT_EQ(Status(), "");

  // A file that cannot be opened is not written: nothing is reported.
  backend.AnswerFileDialog((dir / "none" / "Memory.dat").native());
  ASSERT_TRUE(backend.ChooseMenu(form->KC1));
  NextMessage();
  EXPECT_EQ(Status(), "");
}

TEST_F(WriteReport, ARestoreSaysWhichFilesCameBack) {
  Open(first);
  PasteOver(form->MaskEdit15, "99");
  SaveAs(first);
  backend.HighlightMenu(form->KO1);
  backend.CloseMenu();
  backend.AnswerModal([&](ui::TForm& shown) {
    auto& d = static_cast<TRestoreDialog&>(shown);
    backend.AnswerMessageBox(ui::kIdYes);
    backend.Click(d.RestoreButton);
    NextMessage();
    NextMessage();
    backend.Click(d.CloseButton);
  });
  ASSERT_TRUE(backend.ChooseMenu(form->KR1));
  EXPECT_EQ(Status(), "復元しました: Data001.dat, PlayList.dat（hh:mm:ss）");
}

}  // namespace
}  // namespace editor::testing
