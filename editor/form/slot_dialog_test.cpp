// The slot dialog, driven as a person would: the rows a folder's slot list gives, opening a
// slot, saving over one after its question, choosing another folder, a folder without a list.
#include <cstdlib>
#include <functional>

#include "datafiles/restore_point.h"
#include "datafiles/world_block.h"
#include "editor/form/form_test_support.h"
#include "editor/form/slot_dialog.h"
#include "tests/support/backup_folder.h"
#include "tests/support/other_spellings.h"

namespace editor::testing {
namespace {

using base::Path;
using testsupport::DefaultSampleSave;
using testsupport::ReadBytes;
using testsupport::ReadText;
using testsupport::SampleSave;
using testsupport::SaveBytes;

class SlotDialogTest : public ::testing::Test, public FormHarness {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("FB_EDIT_BACKUP_DIR")) oldBackups = old;
    testsupport::UseBackupFolder(dir / "backups");
    // Data000 and Data001 hold saves (Data001 saved last, "カエデ" first, funds 42), Data002 is
    // a slot without data, Data003 is missing.
    SampleSave other = DefaultSampleSave();
    other.characters[0].nameUtf8 = "カエデ";
    other.world.funds = 42;
    SampleSave noData = DefaultSampleSave();
    noData.hasData = false;
    testsupport::WriteBytes(dir / "Data000.dat", SaveBytes(DefaultSampleSave()));
    testsupport::WriteBytes(dir / "Data001.dat", SaveBytes(other));
    testsupport::WriteBytes(dir / "Data002.dat", SaveBytes(noData));
    testsupport::WriteText(dir / "PlayList.dat",
                           Sjis("Data000 : 01年04月07日 | 2020/01/02  11:04:05 PM\r\n"
                                "Data001 : 03年05月14日 | 2021/03/04  09:05:33 AM\r\n"
                                "Data002 : \r\n"
                                "Data003 : 02年01月07日 | 2019/12/31  12:00:00 PM\r\n"));
    settings.key = StoredSettings{kFontSizeSmall, dir.folder(), {}};
    Start();
  }
  void TearDown() override { testsupport::UseBackupFolder(oldBackups); }

  // The dialog from its menu item, `act` run in it (InDialogOf).
  void InDialog(std::function<void(TSlotDialog&)> act) { InDialogOf<TSlotDialog>(form->KSL1, act); }
  static std::string Row(const TSlotDialog& d, size_t row) {
    std::string text;
    for (const std::string& cell : d.List.Rows().at(row)) text += (text.empty() ? "" : "|") + base::Utf8FromSjis(cell);
    return text;
  }
  std::vector<datafiles::RestorePoint> RestorePoints() {
    return datafiles::RestorePointStore((dir / "backups").native()).List();
  }

  testsupport::TempDir dir;
  std::string oldBackups;
};

TEST_F(SlotDialogTest, RowsAsTheGameShowsThemWithTheOpenSaveElseTheLastSavedSelected) {
  EXPECT_TRUE(form->KSL1.Enabled());
  InDialog([&](TSlotDialog& d) {
    EXPECT_EQ(d.Caption(), Sjis("スロットから開く"));
    EXPECT_EQ(d.List.Id(), 1301);
    EXPECT_EQ(d.FolderLabel.Caption(), Sjis("フォルダ: ") + base::SjisFromPath(dir.folder()));
    EXPECT_FALSE(d.NoticeLabel.Visible());
    ASSERT_EQ(d.List.Columns().size(), 5u);
    EXPECT_EQ(d.List.Columns()[3].Caption, Sjis("1 人目"));
    EXPECT_TRUE(d.List.Columns()[4].AlignRight) << "資金 is a number";
    ASSERT_EQ(d.List.Rows().size(), 4u);
    EXPECT_EQ(Row(d, 0), "Data000.dat|01年04月07日|2020/01/02  11:04:05 PM|ユキノ|123456");
    EXPECT_EQ(Row(d, 1), "Data001.dat|03年05月14日|2021/03/04  09:05:33 AM|カエデ|42");
    EXPECT_EQ(Row(d, 2), "Data002.dat|||(空き)|");
    EXPECT_EQ(Row(d, 3), "Data003.dat|02年01月07日|2019/12/31  12:00:00 PM|(空き)|");
    EXPECT_EQ(d.List.ItemIndex(), 1);  // saved last
    EXPECT_TRUE(d.OpenButton.Enabled());
    EXPECT_FALSE(d.SaveButton.Enabled());  // no save is held
    backend.SelectRow(d.List, 3);
    EXPECT_FALSE(d.OpenButton.Enabled());  // missing
  });
  Open(dir / "Data000.dat");
  InDialog([&](TSlotDialog& d) {
    EXPECT_EQ(d.List.ItemIndex(), 0);  // the open save
    EXPECT_TRUE(d.SaveButton.Enabled());
    backend.SelectRow(d.List, 2);
    EXPECT_TRUE(d.SaveButton.Enabled());  // a slot without data can take a save
    backend.SelectRow(d.List, 3);
    EXPECT_FALSE(d.SaveButton.Enabled());  // Save As writes only over an existing file
    backend.SelectRow(d.List, -1);
    EXPECT_FALSE(d.OpenButton.Enabled());
  });
  EXPECT_EQ(NextMessage(), "(none)");
}

TEST_F(SlotDialogTest, OpenOpensTheSlotAsOpenDoesAfterTheQuestionAboutChanges) {
  Open(dir / "Data000.dat");
  PasteOver(form->MaskEdit15, "99");
  InDialog([&](TSlotDialog& d) {
    backend.SelectRow(d.List, 1);
    backend.AnswerMessageBox(ui::kIdCancel);  // keep my changes
    backend.Click(d.OpenButton);
    EXPECT_EQ(NextMessage(), kSaveChangesQuestion);
    EXPECT_EQ(d.ModalResult(), 0);  // still open
    backend.AnswerMessageBox(ui::kIdNo);  // drop them
    backend.Click(d.OpenButton);
    EXPECT_EQ(NextMessage(), kSaveChangesQuestion);
    EXPECT_NE(d.ModalResult(), 0);  // closed on the opened save
  });
  EXPECT_EQ(form->Caption(), Sjis("ふゆ・ｂａｒｄ ｴﾃﾞｨﾀ ") + base::SjisFromPath((dir / "Data001.dat").native()));
  EXPECT_EQ(form->SpeedButton1.Caption(), Sjis("カエデ"));
  EXPECT_EQ(form->MaskEdit13.Text(), "42");
  EXPECT_EQ(form->RecentFiles().front(), (dir / "Data001.dat").native());

  // A slot without data is refused as 開く refuses it; the dialog stays.
  InDialog([&](TSlotDialog& d) {
    backend.SelectRow(d.List, 2);
    backend.Click(d.OpenButton);
    EXPECT_EQ(NextMessage(), "エラー|データの入ったセーブファイルではありません|48");
    EXPECT_EQ(d.ModalResult(), 0);
  });
  EXPECT_FALSE(form->KS1.Enabled());
}

TEST_F(SlotDialogTest, ADoubleClickedSlotOpensAsOpenDoesAndAMissingOneDoesNothing) {
  InDialog([&](TSlotDialog& d) {
    backend.DoubleClickRow(d.List, 3);  // Data003.dat is missing: nothing to open
    EXPECT_EQ(d.List.ItemIndex(), 3);
    EXPECT_EQ(d.ModalResult(), 0);
    EXPECT_EQ(NextMessage(), "(none)");
    backend.DoubleClickRow(d.List, 1);
    EXPECT_NE(d.ModalResult(), 0);  // closed on the opened save
  });
  EXPECT_EQ(form->Caption(), Sjis("ふゆ・ｂａｒｄ ｴﾃﾞｨﾀ ") + base::SjisFromPath((dir / "Data001.dat").native()));
  EXPECT_EQ(form->SpeedButton1.Caption(), Sjis("カエデ"));
}

TEST_F(SlotDialogTest, SavingOverASlotNamesItAndItsDateThenDoesWhatSaveAsDoes) {
  Open(dir / "Data000.dat");
  PasteOver(form->MaskEdit15, "99");
  const std::vector<uint8_t> before = ReadBytes(dir / "Data001.dat");
  const std::string listBefore = ReadText(dir / "PlayList.dat");
  constexpr char kQuestion[] =
      "ふゆ・ｂａｒｄ エディタ|「Data001.dat」（ゲーム内の日付 03年05月14日）を今のデータで上書きしますか？|308";
  InDialog([&](TSlotDialog& d) {
    backend.SelectRow(d.List, 1);
    backend.Click(d.SaveButton);  // Enter: No
    EXPECT_EQ(NextMessage(), kQuestion);
    EXPECT_EQ(NextMessage(), "(none)");
  });
  EXPECT_EQ(ReadBytes(dir / "Data001.dat"), before);
  EXPECT_EQ(ReadText(dir / "PlayList.dat"), listBefore);
  EXPECT_TRUE(RestorePoints().empty());

  InDialog([&](TSlotDialog& d) {
    backend.SelectRow(d.List, 1);
    backend.AnswerMessageBox(ui::kIdYes);
    backend.Click(d.SaveButton);
    EXPECT_EQ(NextMessage(), kQuestion);
    EXPECT_EQ(NextMessage(), "(none)");
    // The list shows the slot's new line, selected, with the window's data in it.
    EXPECT_EQ(d.List.ItemIndex(), 1);
    EXPECT_EQ(Row(d, 1).substr(0, 28), "Data001.dat|03年05月14日|");
    EXPECT_NE(Row(d, 1), "Data001.dat|03年05月14日|2021/03/04  09:05:33 AM|ユキノ|123456");
    EXPECT_NE(Row(d, 1).find("|ユキノ|123456"), std::string::npos);
  });
  const std::optional<datafiles::SaveImage> written = datafiles::ReadSaveImage((dir / "Data001.dat").native());
  ASSERT_TRUE(written && datafiles::HasSaveData(*written));
  EXPECT_EQ(datafiles::ReadWorldBlock(*written).land, 99);
  EXPECT_EQ(datafiles::CharacterName(*written, 0), Sjis("ユキノ"));
  const std::string list = base::Utf8FromSjis(ReadText(dir / "PlayList.dat"));
  const size_t line1 = list.find("\r\n") + 2;
  EXPECT_EQ(list.substr(0, line1), base::Utf8FromSjis(listBefore).substr(0, line1));  // line 0 as it was
  EXPECT_EQ(list.substr(line1, 28), "Data001 : 03年05月14日 | ");
  // The restore point holds both files as they were; the next Save As proposes the slot.
  const std::vector<datafiles::RestorePoint> points = RestorePoints();
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].action, datafiles::RestoreAction::SaveAs);
  ASSERT_EQ(points[0].files.size(), 2u);
  EXPECT_EQ(ReadBytes(dir / "backups" / points[0].id / points[0].files[0].copy), before);
  EXPECT_EQ(form->Session().saveFileName, base::PathFromAscii("Data001.dat"));

  // A slot without data: the question says it is empty.
  InDialog([&](TSlotDialog& d) {
    backend.SelectRow(d.List, 2);
    backend.Click(d.SaveButton);
    EXPECT_EQ(NextMessage(),
              "ふゆ・ｂａｒｄ エディタ|「Data002.dat」（空き）を今のデータで上書きしますか？|308");
  });
}

// The open save's row is chosen by the file it is: opened under another name of it, and with
// the folder named otherwise in the dialog.
TEST_F(SlotDialogTest, TheOpenSavesRowIsChosenUnderAnyNameOfItsFile) {
  testsupport::OtherSpellings spellings(dir / "Data000.dat", dir / "links");
  for (const testsupport::OtherSpellings::Spelling& s : spellings.List()) {
    SCOPED_TRACE(s.what);
    Open(s.path);
    ASSERT_TRUE(form->Image() != nullptr);
    InDialog([&](TSlotDialog& d) {
      EXPECT_EQ(d.List.ItemIndex(), 0) << "the open save, not the one saved last";
      backend.AnswerFolderDialog(dir.path().native());
      backend.Click(d.FolderButton);
      EXPECT_EQ(d.List.ItemIndex(), 0);
    });
  }
  EXPECT_EQ(NextMessage(), "(none)");
}

TEST_F(SlotDialogTest, AnotherFolderBecomesTheCurrentOneAndAFolderWithoutAListShowsItsSaves) {
  const Path other = dir / "other";
  std::filesystem::create_directories(other);
  testsupport::WriteBytes(other / "Data005.dat", SaveBytes(DefaultSampleSave()));
  testsupport::WriteText(other / "Memory.dat", "not a save");
  InDialog([&](TSlotDialog& d) {
    backend.CancelFolderDialog();
    backend.Click(d.FolderButton);
    EXPECT_EQ(d.List.Rows().size(), 4u);  // cancelled: the same folder

    backend.AnswerFolderDialog(other.native());
    backend.Click(d.FolderButton);
    ASSERT_EQ(backend.DialogsShown().size(), 2u);
    EXPECT_EQ(backend.DialogsShown()[1].name, "FolderDialog");
    EXPECT_EQ(backend.DialogsShown()[1].initialDir, dir.folder());
    EXPECT_EQ(d.Folder(), other.native() + base::kPathSeparator);
    EXPECT_EQ(d.FolderLabel.Caption(), Sjis("フォルダ: ") + base::SjisFromPath(d.Folder()));
    EXPECT_TRUE(d.NoticeLabel.Visible());
    EXPECT_EQ(d.NoticeLabel.Caption(),
              Sjis("セーブ一覧 (PlayList.dat) が見つかりません。フォルダにあるセーブファイルを表示しています。"));
    ASSERT_EQ(d.List.Rows().size(), 1u);
    EXPECT_EQ(Row(d, 0).substr(0, 28), "Data005.dat|03年05月14日|");
    EXPECT_EQ(d.List.ItemIndex(), 0);
    backend.Click(d.OpenButton);
  });
  EXPECT_EQ(form->Session().currentFolder, other.native() + base::kPathSeparator);
  EXPECT_EQ(form->Caption(), Sjis("ふゆ・ｂａｒｄ ｴﾃﾞｨﾀ ") + base::SjisFromPath((other / "Data005.dat").native()));
  EXPECT_FALSE(std::filesystem::exists(other / "PlayList.dat"));  // listing wrote nothing

  // The next showing starts in the chosen folder; back to the first one, the list returns.
  InDialog([&](TSlotDialog& d) {
    EXPECT_EQ(d.Folder(), other.native() + base::kPathSeparator);
    backend.AnswerFolderDialog(dir.path().native());
    backend.Click(d.FolderButton);
    EXPECT_FALSE(d.NoticeLabel.Visible());
    EXPECT_EQ(d.List.Rows().size(), 4u);
  });
}

// A first run without the game's INI file: the folder line names the game's usual folder as a
// full path, "C:\fuyubard\DATA\SAVE\" ("C:fuyubard\..." would be relative to drive C's current
// folder).
TEST(SlotDialogFirstRun, TheFolderLineNamesAFullPathWithoutTheGamesIni) {
  FormHarness h;  // no stored settings, no INI value
  h.Start();
  const std::string sep(1, static_cast<char>(base::kPathSeparator));
  h.InDialogOf<TSlotDialog>(h.form->KSL1, [&](TSlotDialog& d) {
    EXPECT_EQ(base::Utf8FromSjis(d.FolderLabel.Caption()),
              "フォルダ: C:" + sep + "fuyubard" + sep + "DATA" + sep + "SAVE" + sep);
  });
}

}  // namespace
}  // namespace editor::testing
