// The dialogs and the character buttons by keyboard and for screen readers: Enter, Esc, the
// access keys and the arrow keys, the lists' names, and what an empty list says.
#include <cstdlib>
#include <functional>

#include "editor/form/changes_dialog.h"
#include "editor/form/form_test_support.h"
#include "editor/form/restore_dialog.h"
#include "editor/form/slot_dialog.h"
#include "tests/support/backup_folder.h"

namespace editor::testing {
namespace {

using base::Path;

class DialogKeys : public FormTest {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("FB_EDIT_BACKUP_DIR")) oldBackups = old;
    testsupport::UseBackupFolder(dir / "backups");
    FormTest::SetUp();
    testsupport::WriteText(dir / "PlayList.dat", testsupport::PlayListText(3));
    first = WriteSave("Data001.dat");
    second = WriteSave("Data002.dat");
  }
  void TearDown() override { testsupport::UseBackupFolder(oldBackups); }

  std::string oldBackups;
  Path first, second;
};

TEST(AccessKeyOf, TheCharacterAfterTheAmpersandInUpperCase) {
  EXPECT_EQ(ui::AccessKeyOf(Sjis("開く(&O)")), 'O');
  EXPECT_EQ(ui::AccessKeyOf(Sjis("フォルダを選ぶ(&f)...")), 'F');
  EXPECT_EQ(ui::AccessKeyOf(Sjis("閉じる")), 0);
  EXPECT_EQ(ui::AccessKeyOf("A&&B &C"), 'C');
  EXPECT_EQ(ui::AccessKeyOf("end&"), 0);
}

TEST_F(DialogKeys, TheSlotDialogOpensByEnterOnARowAndNamesItsButtonsKeys) {
  Open(first);
  // Enter on a row opens that slot, as a double click does; 開く is the default button.
  InDialogOf<TSlotDialog>(form->KSL1, [&](TSlotDialog& d) {
    EXPECT_TRUE(d.OpenButton.Default());
    EXPECT_FALSE(d.CloseButton.Default());
    EXPECT_EQ(d.FocusedControl(), &d.List) << "the keyboard starts in the list";
    EXPECT_EQ(Sjis("セーブの一覧"), d.List.AccessibleName());
    struct {
      ui::TButton* button;
      const char* caption;
    } captions[] = {{&d.OpenButton, "開く(&O)"}, {&d.SaveButton, "この枠に保存(&S)"},
                    {&d.FolderButton, "フォルダを選ぶ(&F)..."}, {&d.CloseButton, "閉じる"}};
    for (const auto& c : captions) EXPECT_EQ(base::Utf8FromSjis(c.button->Caption()), c.caption);
    backend.SelectRow(d.List, 2);  // Data002
    EXPECT_TRUE(backend.PressEnter(d));
    EXPECT_EQ(d.ModalResult(), ui::kIdOk);
  });
  EXPECT_EQ(form->Session().saveFileName, base::PathFromAscii("Data002.dat"));

  // Its access keys: S saves over the chosen slot (after its question), Esc closes.
  InDialogOf<TSlotDialog>(form->KSL1, [&](TSlotDialog& d) {
    backend.AnswerFolderDialog(dir.folder());
    backend.PressAccessKey(d, 'F');
    EXPECT_EQ(backend.DialogsShown().back().name, "FolderDialog");
    backend.SelectRow(d.List, 1);
    backend.PressAccessKey(d, 'S');
    EXPECT_NE(NextMessage().find("「Data001.dat」"), std::string::npos);  // No: nothing saved
    // Saved by the keyboard from the button: the focus stays on it while the list is refilled.
    ASSERT_TRUE(d.SaveButton.SetFocus());
    backend.AnswerMessageBox(ui::kIdYes);
    backend.PressSpace(d);
    NextMessage();
    EXPECT_EQ(d.FocusedControl(), &d.SaveButton);
    backend.PressAccessKey(d, 'O');
    EXPECT_EQ(d.ModalResult(), ui::kIdOk);
  });
  EXPECT_EQ(form->Session().saveFileName, base::PathFromAscii("Data001.dat"));
  InDialogOf<TSlotDialog>(form->KSL1, [&](TSlotDialog& d) {
    backend.PressEscape(d);
    EXPECT_EQ(d.ModalResult(), ui::kIdCancel);
  });
}

TEST_F(DialogKeys, AnEmptySlotListSaysSo) {
  testsupport::TempDir empty;
  testsupport::WriteText(empty / "PlayList.dat", "");
  settings.key = StoredSettings{kFontSizeSmall, empty.folder(), {}};
  Start();
  InDialogOf<TSlotDialog>(form->KSL1, [&](TSlotDialog& d) {
    EXPECT_TRUE(d.List.Rows().empty());
    EXPECT_TRUE(d.NoticeLabel.Visible());
    EXPECT_EQ(base::Utf8FromSjis(d.NoticeLabel.Caption()), "セーブがありません");
    EXPECT_FALSE(backend.PressEnter(d)) << "開く cannot be pressed";
  });
  // A folder with saves says nothing.
  InDialogOf<TSlotDialog>(form->KSL1, [&](TSlotDialog& d) {
    backend.AnswerFolderDialog(dir.folder());
    backend.PressAccessKey(d, 'F');
    EXPECT_FALSE(d.List.Rows().empty());
    EXPECT_FALSE(d.NoticeLabel.Visible());
  });
}

TEST_F(DialogKeys, TheRestoreDialogAsksOnEnterAndSaysWhenItHasNothing) {
  InDialogOf<TRestoreDialog>(form->KR1, [&](TRestoreDialog& d) {
    EXPECT_EQ(Sjis("復元ポイントの一覧"), d.List.AccessibleName());
    EXPECT_TRUE(d.EmptyLabel.Visible());
    EXPECT_EQ(base::Utf8FromSjis(d.EmptyLabel.Caption()), "復元ポイントはありません");
    EXPECT_FALSE(backend.PressEnter(d)) << "no row, no default button";
    EXPECT_TRUE(backend.Messages().empty());
  });
  Open(first);
  ASSERT_TRUE(backend.PressShortCut('S'));
  InDialogOf<TRestoreDialog>(form->KR1, [&](TRestoreDialog& d) {
    EXPECT_FALSE(d.EmptyLabel.Visible());
    EXPECT_EQ(base::Utf8FromSjis(d.RestoreButton.Caption()), "復元(&R)");
    EXPECT_EQ(base::Utf8FromSjis(d.OpenFolderButton.Caption()), "バックアップフォルダを開く(&B)");
    EXPECT_EQ(d.FocusedControl(), &d.List);
    // Enter on the row asks as 復元 does; Enter in that question is No.
    EXPECT_TRUE(backend.PressEnter(d));
    const std::string question = "ふゆ・ｂａｒｄ エディタ|次のファイルをバックアップの内容に戻しますか？";
    EXPECT_EQ(NextMessage().substr(0, question.size()), question);
    EXPECT_EQ(backend.Messages().size(), 0u);
    EXPECT_EQ(d.ModalResult(), 0) << "the dialog stays";
    backend.PressAccessKey(d, 'B');
    EXPECT_EQ(backend.FoldersOpened().size(), 1u);
    backend.PressAccessKey(d, 'R');
    NextMessage();
    backend.PressEscape(d);
    EXPECT_EQ(d.ModalResult(), ui::kIdCancel);
  });
}

// What restoring the chosen point would change: a list with a name of its own, on whose rows
// Enter asks as 復元 does, as on the list of points.
TEST_F(DialogKeys, EnterOnWhatARestoreWouldChangeAsksAsRestoreDoes) {
  Open(first);
  backend.SelectAll(form->MaskEdit3);
  backend.TypeText(form->MaskEdit3, "7");
  ASSERT_TRUE(backend.PressShortCut('S'));
  InDialogOf<TRestoreDialog>(form->KR1, [&](TRestoreDialog& d) {
    EXPECT_EQ(Sjis("復元で変わる内容"), d.PreviewList.AccessibleName());
    EXPECT_EQ(backend.PressTab(d), &d.PreviewList);
    ASSERT_FALSE(d.PreviewList.Rows().empty());
    EXPECT_EQ(d.PreviewList.ItemIndex(), 0);
    EXPECT_TRUE(backend.PressEnter(d));
    const std::string question = "ふゆ・ｂａｒｄ エディタ|次のファイルをバックアップの内容に戻しますか？";
    EXPECT_EQ(NextMessage().substr(0, question.size()), question);
    EXPECT_EQ(d.ModalResult(), 0) << "No: the dialog stays";
    backend.PressEscape(d);
  });
}

TEST_F(DialogKeys, TheListOfChangesStartsOnItsFirstRowAndEnterCloses) {
  Open(first);
  PasteOver(form->MaskEdit15, "99");
  InDialogOf<TChangesDialog>(form->KL1, [&](TChangesDialog& d) {
    EXPECT_EQ(Sjis("変更の一覧"), d.List.AccessibleName());
    EXPECT_EQ(d.List.ItemIndex(), 0);
    EXPECT_EQ(d.FocusedControl(), &d.List);
    EXPECT_TRUE(d.CloseButton.Default());
    EXPECT_TRUE(backend.PressEnter(d));
    EXPECT_EQ(d.ModalResult(), ui::kIdCancel);
  });
  backend.ChooseMenu(form->KU1);
  InDialogOf<TChangesDialog>(form->KL1, [&](TChangesDialog& d) {
    // What is left is only what showing the first character brings into range (its item's
    // bonuses), if anything: the first row again, or none.
    EXPECT_EQ(d.List.ItemIndex(), d.List.Rows().empty() ? -1 : 0);
    backend.PressEscape(d);
  });
}

TEST_F(DialogKeys, ArrowsMoveAmongTheCharacterButtonsAndEnterPressesOne) {
  Open(first);
  ASSERT_TRUE(form->SpeedButton10.SetFocus());
  struct Step {
    bool forward;
    ui::TSpeedButton* focused;
  };
  const Step steps[] = {{true, &form->SpeedButton1}, {true, &form->SpeedButton2}, {false, &form->SpeedButton1},
                        {false, &form->SpeedButton10}, {false, &form->SpeedButton9}};
  for (const Step& step : steps) EXPECT_EQ(backend.PressArrow(*form, step.forward), step.focused);
  EXPECT_TRUE(form->SpeedButton1.Down()) << "moving the focus chooses no one";
  EXPECT_TRUE(backend.PressEnter(*form));
  EXPECT_TRUE(form->SpeedButton9.Down());
  EXPECT_EQ(form->Session().currentCharacter, 8);

  // A hidden button is passed over.
  form->SpeedButton10.SetVisible(false);
  EXPECT_EQ(backend.PressArrow(*form, true), &form->SpeedButton1);
}

}  // namespace
}  // namespace editor::testing
