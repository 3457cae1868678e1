// Bringing a character from another save, driven as a person would: the dialog's rows (the
// slot dialog's), its default choices and preview, the copy as one step of the undo history,
// a save chosen elsewhere, and the keys.
#include <cstdlib>
#include <functional>

#include "datafiles/character_copy.h"
#include "datafiles/edit_rules.h"
#include "editor/form/character_copy_dialog.h"
#include "editor/form/form_test_support.h"
#include "tests/support/other_spellings.h"
#include "tests/support/backup_folder.h"

namespace editor::testing {
namespace {

using base::Path;
using testsupport::DefaultSampleSave;
using testsupport::ReadBytes;
using testsupport::SampleSave;
using testsupport::SaveBytes;

// A fixture that drives the real form through FormHarness over a temporary folder holding four
// play-list slots. SetUp redirects the backup folder, writes the saves and the play list, and
// starts the form; TearDown puts the backup folder back.
class CharacterCopyTest : public ::testing::Test, public FormHarness {
 protected:
  void SetUp() override {
    // Keeps the environment's backup folder value so that TearDown can restore it after this test
    // has pointed backups into its own temporary directory.
    if (const char* old = std::getenv("FB_EDIT_BACKUP_DIR")) oldBackups = old;
    testsupport::UseBackupFolder(dir / "backups");
    // Data000 is the save played now; Data001 an older one whose character 3 is trained;
    // Data002 a slot without data; Data003 missing.
    SampleSave old = DefaultSampleSave();
    // A name different from the current save's ユキノ, so the save list's name column tells Data001
    // apart, and a copy of all ten can show that names are not brought.
    old.characters[0].nameUtf8 = "カエデ";
    testsupport::SampleCharacter& c = old.characters[3];
    // These differ from the current save's character 3 (105／130, combat 33), and the item is 12
    // rather than 古文書. That gives exactly four preview rows: ＨＰ, 最大ＨＰ, 戦闘力 and アイテム.
    c.maxHp = 200, c.hp = 190, c.combat = 95;
    c.itemIndex = 12;  // 守りの護符
    // The source character carries the bonuses that the table gives item 12, so its item and
    // bonuses agree.
    c.itemBonus = datafiles::ItemBonusTable[12];
    // Funds show as the save list's last column: 42 here against the current save's 123456.
    old.world.funds = 42;
    SampleSave noData = DefaultSampleSave();
    // A file that exists but holds no data. The dialog lists it as (空き) and, once it is chosen,
    // shows the same notice that Open gives.
    noData.hasData = false;
    testsupport::WriteBytes(dir / "Data000.dat", SaveBytes(DefaultSampleSave()));
    testsupport::WriteBytes(dir / "Data001.dat", SaveBytes(old));
    testsupport::WriteBytes(dir / "Data002.dat", SaveBytes(noData));
    // Data003 is in the play list, but no file is written for it. Its row keeps the list's dates
    // and shows (空き), and choosing it gives "ファイルが開けません".
    testsupport::WriteText(dir / "PlayList.dat",
                           Sjis("Data000 : 01年04月07日 | 2020/01/02  11:04:05 PM\r\n"
                                "Data001 : 03年05月14日 | 2021/03/04  09:05:33 AM\r\n"
                                "Data002 : \r\n"
                                "Data003 : 02年01月07日 | 2019/12/31  12:00:00 PM\r\n"));
    // Points the editor's folder at the temporary directory, so the dialog's save list comes from
    // this play list.
    settings.key = StoredSettings{kFontSizeSmall, dir.folder(), {}};
    Start();
  }
  void TearDown() override { testsupport::UseBackupFolder(oldBackups); }

  // Opens the dialog through the KB1 menu item and runs the test's steps while it is modal.
  void InDialog(std::function<void(TCharacterCopyDialog&)> act) {
    InDialogOf<TCharacterCopyDialog>(form->KB1, act);
  }
  // The save played now, with character 3 (ヒバリ) shown.
  void OpenWithCharacter3() {
    Open(dir / "Data000.dat");
    // Buttons count from 1, so SpeedButton4 shows character index 3.
    backend.Press(form->SpeedButton4);
  }
  static std::string Row(const ui::TListView& list, size_t row) {
    std::string text;
    // Joins a row's cells with "|" after converting Shift-JIS to UTF-8, so expectations can be
    // written as UTF-8 literals. at() throws on a row that does not exist.
    for (const std::string& cell : list.Rows().at(row)) text += (text.empty() ? "" : "|") + base::Utf8FromSjis(cell);
    return text;
  }
  static std::vector<std::string> Rows(const ui::TListView& list) {
    std::vector<std::string> rows;
    for (size_t i = 0; i < list.Rows().size(); ++i) rows.push_back(Row(list, i));
    return rows;
  }
  // The bytes Data000 holds with Data001's character `from` brought into `to` under its rules.
  std::vector<uint8_t> Copied(int from, int to) {
    // Both files are read from disk. The copy is made in memory and nothing is written back.
    const std::vector<uint8_t> source = ReadBytes(dir / "Data001.dat"), target = ReadBytes(dir / "Data000.dat");
    datafiles::SaveImage image{target, uint32_t(target.size())};
    datafiles::CopyCharacter(datafiles::SaveImage{source, uint32_t(source.size())}, from, image, to);
    return image.buffer;
  }

  testsupport::TempDir dir;
  std::string oldBackups;
};

// Only after a save is open is the menu item enabled.
TEST_F(CharacterCopyTest, TheSlotDialogsRowsTheCharactersAndThePreviewWithTheShownCharacterChosen) {
  EXPECT_FALSE(form->KB1.Enabled()) << "no save is held";
  OpenWithCharacter3();
  EXPECT_TRUE(form->KB1.Enabled());
  EXPECT_EQ(form->KB1.Caption(), Sjis("別のセーブからキャラクターを持ってくる(&B)..."));
  InDialog([&](TCharacterCopyDialog& d) {
    EXPECT_EQ(d.Caption(), Sjis("別のセーブからキャラクターを持ってくる"));
    EXPECT_EQ(d.SaveList.AccessibleName(), Sjis("セーブの一覧"));
    EXPECT_EQ(d.CharacterList.AccessibleName(), Sjis("持ってくるキャラクター"));
    EXPECT_EQ(d.TargetList.AccessibleName(), Sjis("どのキャラクターに"));
    EXPECT_EQ(Rows(d.SaveList), (std::vector<std::string>{
                                    "Data000.dat|01年04月07日|2020/01/02  11:04:05 PM|ユキノ|123456",
                                    "Data001.dat|03年05月14日|2021/03/04  09:05:33 AM|カエデ|42",
                                    "Data002.dat|||(空き)|", "Data003.dat|02年01月07日|2019/12/31  12:00:00 PM|(空き)|"}));
    // The open save itself, its character shown, to itself: nothing would change.
    EXPECT_EQ(d.SaveList.ItemIndex(), 0);
    EXPECT_EQ(d.CharacterList.ItemIndex(), 3);
    EXPECT_EQ(d.TargetList.ItemIndex(), 3);
    // Ten characters plus a final 全員 row at index 10.
    ASSERT_EQ(d.CharacterList.Rows().size(), 11u);
    EXPECT_EQ(Row(d.CharacterList, 3), "ヒバリ|105／130|33|43|53|63|73|83|23|古文書");
    // ― marks a field the character does not have.
    EXPECT_EQ(Row(d.CharacterList, 0), "ユキノ|90／100|30|40|50|60|70|―|20|賢者の石") << "0 has no 好感度";
    EXPECT_EQ(Row(d.CharacterList, 7), "スズラン|―／―|―|―|―|―|―|87|27|―");
    EXPECT_EQ(Row(d.CharacterList, 8), "ハヤテ|―／180|38|48|58|―|78|88|―|―");
    EXPECT_EQ(Row(d.CharacterList, 10), "全員");
    EXPECT_EQ(d.PreviewCount.Caption(), Sjis("違いはありません"));
    EXPECT_EQ(d.CopyButton.Caption(), Sjis("違いはありません"));
    EXPECT_TRUE(d.PreviewList.Rows().empty());
    // With no difference the copy button is inert: the dialog stays open with result 0.
    backend.Click(d.CopyButton);
    EXPECT_EQ(d.ModalResult(), 0) << "it does nothing";

    // Choosing Data001 keeps character 3 chosen. The preview then lists the differences in field
    // order, for example ＨＰ 105 → 190 and 戦闘力 33 → 95.
    backend.SelectRow(d.SaveList, 1);
    EXPECT_EQ(d.CharacterList.ItemIndex(), 3) << "the character chosen stays chosen";
    EXPECT_EQ(Row(d.CharacterList, 3), "ヒバリ|190／200|95|43|53|63|73|83|23|守りの護符");
    EXPECT_EQ(Rows(d.PreviewList), (std::vector<std::string>{"ヒバリ|ＨＰ 105 → 190", "ヒバリ|最大ＨＰ 130 → 200",
                                                             "ヒバリ|戦闘力 33 → 95", "ヒバリ|アイテム 古文書 → 守りの護符"}));
    EXPECT_EQ(d.PreviewCount.Caption(), Sjis("4 件の変更"));
    EXPECT_EQ(d.CopyButton.Caption(), Sjis("持ってくる(&C)"));
    EXPECT_TRUE(d.CopyButton.Default());

    // Into character 8, which lacks ＨＰ, 忠誠, 素早さ and the item.
    backend.SelectRow(d.TargetList, 8);
    // Fields the target has are listed first, against the target's own values (知力 48 → 43). Fields
    // the target lacks follow, each named as missing from the target.
    EXPECT_EQ(Rows(d.PreviewList),
              (std::vector<std::string>{"ハヤテ|最大ＨＰ 180 → 200", "ハヤテ|戦闘力 38 → 95", "ハヤテ|知力 48 → 43",
                                        "ハヤテ|交渉 58 → 53", "ハヤテ|兵力 78 → 73", "ハヤテ|好感度 88 → 83",
                                        "ハヤテ|ＨＰ: ハヤテにはありません", "ハヤテ|忠誠: ハヤテにはありません",
                                        "ハヤテ|素早さ: ハヤテにはありません", "ハヤテ|アイテム: ハヤテにはありません"}));
    // From character 0, which lacks 好感度, into 3.
    backend.SelectRow(d.TargetList, 3);
    backend.SelectRow(d.CharacterList, 0);
    // The missing-field row names the character by its name in the source save, カエデ, not the
    // target's ヒバリ.
    EXPECT_EQ(Rows(d.PreviewList).back(), "ヒバリ|好感度: カエデにはありません");
    // All ten, each to itself: no target to choose.
    backend.SelectRow(d.CharacterList, 10);
    // 全員 copies each character onto itself, so the target list is disabled.
    EXPECT_FALSE(d.TargetList.Enabled());
    // Character 3's four, and the items of the five characters with items never shown: an
    // item brought takes the bonuses the item rules give it.
    EXPECT_EQ(d.PreviewCount.Caption(), Sjis("9 件の変更"));

    // A slot without data, a missing one: the message Open gives, nothing to copy.
    backend.SelectRow(d.SaveList, 2);
    // Choosing a slot with no data empties the character list and disables the copy button.
    EXPECT_EQ(d.NoticeLabel.Caption(), Sjis("データの入ったセーブファイルではありません"));
    EXPECT_TRUE(d.NoticeLabel.Visible());
    EXPECT_TRUE(d.CharacterList.Rows().empty());
    EXPECT_FALSE(d.CopyButton.Enabled());
    backend.SelectRow(d.SaveList, 3);
    EXPECT_EQ(d.NoticeLabel.Caption(), Sjis("ファイルが開けません"));
  });
  // Closing without a copy adds no undo step and shows no message box.
  EXPECT_EQ(form->UndoCount(), 0u);
  EXPECT_EQ(NextMessage(), "(none)");
}

TEST_F(CharacterCopyTest, TheCopyIsOneStepThatUndoTakesBackWholeAndSaveWrites) {
  OpenWithCharacter3();
  // Showing character 0 before the dialog opens makes 0 the default target.
  backend.Press(form->SpeedButton1);  // the window shows another character
  const std::vector<uint8_t> before = ReadBytes(dir / "Data000.dat");
  std::vector<uint8_t> previewed;
  InDialog([&](TCharacterCopyDialog& d) {
    EXPECT_EQ(d.TargetList.ItemIndex(), 0);
    backend.SelectRow(d.SaveList, 1);
    backend.SelectRow(d.CharacterList, 3);
    backend.SelectRow(d.TargetList, 3);
    backend.Click(d.CopyButton);
    // A copy closes the dialog with OK.
    EXPECT_EQ(d.ModalResult(), ui::kIdOk);
  });
  // The copy changes only the editor's image of the save. The file is untouched until the save at
  // the end.
  EXPECT_EQ(ReadBytes(dir / "Data000.dat"), before) << "nothing is written";
  // The form switches to the target character and fills its boxes with the copied values.
  EXPECT_EQ(form->Session().currentCharacter, 3) << "the target is shown";
  EXPECT_TRUE(form->SpeedButton4.Down());
  EXPECT_EQ(form->MaskEdit1.Text(), "190");
  EXPECT_EQ(form->MaskEdit3.Text(), "95");
  EXPECT_EQ(form->ComboBox.Text(), Sjis("守りの護符"));
  EXPECT_EQ(form->UndoCount(), 1u);
  EXPECT_TRUE(form->HasUnsavedChanges());
  std::vector<std::string> changed;
  for (const datafiles::SaveChange& c : form->Changes())
    if (c.target == 3) changed.push_back(c.keyName);
  // The change list holds exactly the four fields, in field order.
  EXPECT_EQ(changed, (std::vector<std::string>{"hp", "maxHp", "combat", "item"}));

  // One undo takes back all four fields together, and redo brings them back.
  ASSERT_TRUE(backend.ChooseMenu(form->KU1));
  EXPECT_EQ(form->MaskEdit1.Text(), "105");
  EXPECT_EQ(form->MaskEdit2.Text(), "130");
  EXPECT_EQ(form->MaskEdit3.Text(), "33");
  EXPECT_EQ(form->ComboBox.Text(), Sjis("古文書"));
  ASSERT_TRUE(backend.ChooseMenu(form->KY1));
  EXPECT_EQ(form->MaskEdit3.Text(), "95");

  // Ctrl+S writes the image to Data000.dat.
  ASSERT_TRUE(backend.PressShortCut('S'));
  // The bytes of the file: character 3's values under the rules, and what showing the
  // characters brought into range (their items' bonuses).
  std::vector<uint8_t> expected = Copied(3, 3);
  // BringIntoRange takes a SaveImage, so the expected buffer is wrapped, adjusted and unwrapped
  // again for each character that was shown.
  for (int k : {0, 3}) {
    datafiles::SaveImage image{expected, uint32_t(expected.size())};
    datafiles::BringIntoRange(image, k);
    expected = image.buffer;
  }
  EXPECT_EQ(ReadBytes(dir / "Data000.dat"), expected);
}

// The open save chosen under another name of its file is still the window's values, unsaved
// changes included, not the file on disk.
TEST_F(CharacterCopyTest, TheOpenSaveUnderAnotherNameIsTheWindowsValues) {
  OpenWithCharacter3();
  // An unsaved edit, so the window's values differ from the file on disk (combat 99 against 33).
  PasteOver(form->MaskEdit3, "99");
  // Yields other paths that lead to Data000.dat, with any links placed under the links folder.
  testsupport::OtherSpellings spellings(dir / "Data000.dat", dir / "links");
  for (const testsupport::OtherSpellings::Spelling& s : spellings.List()) {
    SCOPED_TRACE(s.what);
    InDialog([&](TCharacterCopyDialog& d) {
      backend.AnswerFileDialog(s.path.native());
      backend.Click(d.OtherFileButton);
      // The dialog recognises the open save and shows the window's 99, not the 33 on disk.
      EXPECT_EQ(Row(d.CharacterList, 3), "ヒバリ|105／130|99|43|53|63|73|83|23|古文書");
      // The source and target are the same character of the same save, so there is nothing to
      // change.
      EXPECT_EQ(d.PreviewCount.Caption(), Sjis("違いはありません"));
    });
  }
  EXPECT_EQ(NextMessage(), "(none)");
}

TEST_F(CharacterCopyTest, AllTenAreOneStepAndTheShownCharacterStays) {
  OpenWithCharacter3();
  InDialog([&](TCharacterCopyDialog& d) {
    backend.SelectRow(d.SaveList, 1);
    backend.SelectRow(d.CharacterList, 10);
    backend.Click(d.CopyButton);
  });
  // With 全員, the shown character stays 3 and its boxes show the copied combat of 95.
  EXPECT_EQ(form->Session().currentCharacter, 3);
  EXPECT_EQ(form->MaskEdit3.Text(), "95");
  EXPECT_EQ(form->SpeedButton1.Caption(), Sjis("ユキノ")) << "names never travel";
  EXPECT_EQ(form->UndoCount(), 1u);
  // A single undo returns to no unsaved changes, so all ten characters were one step.
  ASSERT_TRUE(backend.ChooseMenu(form->KU1));
  EXPECT_FALSE(form->HasUnsavedChanges());
}

TEST_F(CharacterCopyTest, ASaveElsewhereIsListedAndOneThatIsNoSaveIsRefusedAsOpenRefusesIt) {
  OpenWithCharacter3();
  const Path other = dir / "other";
  std::filesystem::create_directory(other);
  SampleSave far = DefaultSampleSave();
  far.characters[3].combat = 7;
  testsupport::WriteBytes(other / "Backup.dat", SaveBytes(far));
  testsupport::WriteBytes(other / "Data010.dat", SaveBytes(DefaultSampleSave()));
  // 2000 zero bytes are not a save. The dialog shows the same error that Open shows and keeps its
  // folder and selection.
  testsupport::WriteBytes(other / "Broken.dat", std::vector<uint8_t>(2000, 0));
  InDialog([&](TCharacterCopyDialog& d) {
    backend.AnswerFileDialog((other / "Broken.dat").native());
    backend.Click(d.OtherFileButton);
    EXPECT_EQ(NextMessage(), "エラー|データの入ったセーブファイルではありません|48");
    EXPECT_EQ(d.Folder(), dir.folder()) << "nothing changes";
    EXPECT_EQ(d.SaveList.ItemIndex(), 0);

    backend.AnswerFileDialog((other / "Backup.dat").native());
    backend.Click(d.OtherFileButton);
    ASSERT_FALSE(backend.DialogsShown().empty());
    // The file dialog was offered with the save filter, even though the chosen file, Backup.dat,
    // does not match it.
    EXPECT_EQ(backend.DialogsShown().back().filter, Sjis("セーブデータ|Data*.dat"));
    // The dialog's folder becomes the chosen file's folder, written with a trailing separator.
    EXPECT_EQ(d.Folder(), (other / "").native());
    // The folder's saves (it has no list), and the one chosen last, selected.
    ASSERT_EQ(d.SaveList.Rows().size(), 2u);
    EXPECT_EQ(Row(d.SaveList, 1), "Backup.dat|||ユキノ|123456");
    EXPECT_EQ(d.SaveList.ItemIndex(), 1);
    // The far save differs from the open one only in character 3's combat, 33 → 7.
    EXPECT_EQ(Rows(d.PreviewList), (std::vector<std::string>{"ヒバリ|戦闘力 33 → 7"}));
  });
}

TEST_F(CharacterCopyTest, EnterCopiesEscCancelsAndTheAccessKeyIsTheButtons) {
  OpenWithCharacter3();
  InDialog([&](TCharacterCopyDialog& d) {
    // The save list holds the focus when the dialog opens.
    EXPECT_TRUE(d.SaveList.Focused()) << "the keyboard starts in the saves";
    backend.PressEnter(d);
    EXPECT_EQ(d.ModalResult(), 0) << "nothing to change: Enter does nothing";
    backend.PressEscape(d);
    EXPECT_EQ(d.ModalResult(), ui::kIdCancel);
  });
  EXPECT_EQ(form->UndoCount(), 0u);
  InDialog([&](TCharacterCopyDialog& d) {
    backend.SelectRow(d.SaveList, 1);
    // The C access key presses 持ってくる, copying Data001's character 3 onto the default target 3.
    backend.PressAccessKey(d, 'C');
    EXPECT_EQ(d.ModalResult(), ui::kIdOk);
  });
  EXPECT_EQ(form->UndoCount(), 1u);
  InDialog([&](TCharacterCopyDialog& d) {
    backend.SelectRow(d.SaveList, 1);
    // The same choice again now has no differences, so Enter does nothing and the undo count stays
    // at 1.
    EXPECT_EQ(d.CopyButton.Caption(), Sjis("違いはありません")) << "brought already";
    backend.PressEnter(d);
    EXPECT_EQ(d.ModalResult(), 0);
    backend.PressEscape(d);
  });
  EXPECT_EQ(form->UndoCount(), 1u);
}

}  // namespace
}  // namespace editor::testing
