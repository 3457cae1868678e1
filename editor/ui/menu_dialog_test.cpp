// Menus (hints, disabled items, access keys) and the file dialogs answered from a script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "editor/ui/file_dialog.h"
#include "editor/ui/menu.h"
#include "editor/ui/static_controls.h"
#include "tests/support/headless_backend.h"

namespace ui {
namespace {

// The form under test: F1 holds KO1 and KS1, and KA1 sits directly in the main menu. KS1 starts
// disabled and KA1 has no hint. All members are built before this body wires them together.
struct MenuForm : TForm {
  explicit MenuForm(TApplication& app) : TForm(app, "Form1") {
    F1.SetCaption(base::SjisFromUtf8("ファイル(&F)"));
    KO1.SetCaption(base::SjisFromUtf8("開く(&O)..."));
    KO1.SetHint(base::SjisFromUtf8("セーブデータファイルを開きます"));
    KS1.SetCaption(base::SjisFromUtf8("名前を付けて保存(&S)..."));
    KS1.SetHint(base::SjisFromUtf8("現在のデータに名前を付けて保存します"));
    KS1.SetEnabled(false);
    KA1.SetCaption(base::SjisFromUtf8("バージョン情報(&A)..."));
    F1.Add(KO1);
    F1.Add(KS1);
    MainMenu1.Add(F1);
    MainMenu1.Add(KA1);
    SetMenu(&MainMenu1);
    // The status bar mirrors the application's hint, so the tests read hints from
    // StatusBar.SimpleText().
    app.OnHint = [this, &app](TObject*) { StatusBar.SetSimpleText(app.Hint()); };
    for (TMenuItem* item : {&KO1, &KS1, &KA1}) {
      // Each handler records which item ran and what the status bar showed at that moment.
      item->OnClick = [this, item](TObject*) {
        clicked.push_back(item->Name());
        hintDuringClick = StatusBar.SimpleText();
      };
    }
  }
  TMainMenu MainMenu1{*this, "MainMenu1"};
  TMenuItem F1{*this, "F1"};
  TMenuItem KO1{*this, "KO1"};
  TMenuItem KS1{*this, "KS1"};
  TMenuItem KA1{*this, "KA1"};
  TStatusBar StatusBar{*this, "StatusBar"};
  TOpenDialog OpenDialog{*this, "OpenDialog"};
  TSaveDialog SaveDialog{*this, "SaveDialog"};
  std::vector<std::string> clicked;
  // "unset" tells a handler that never ran apart from one that saw an empty status bar.
  std::string hintDuringClick = "unset";
};

class UiMenuTest : public ::testing::Test {
 protected:
  // Declared in this order so the application exists before the backend and the form that take it,
  // and outlives both on destruction.
  TApplication app;
  HeadlessBackend backend{app};
  MenuForm form{app};
};

TEST_F(UiMenuTest, HighlightedItemsHintShowsAndBlanksWhenTheMenuCloses) {
  backend.HighlightMenu(form.KO1);
  EXPECT_EQ(form.StatusBar.SimpleText(), base::SjisFromUtf8("セーブデータファイルを開きます"));
  backend.HighlightMenu(form.KA1);  // no hint of its own
  EXPECT_EQ(form.StatusBar.SimpleText(), "");
  backend.HighlightMenu(form.KS1);  // a disabled item still shows its hint
  EXPECT_EQ(form.StatusBar.SimpleText(), base::SjisFromUtf8("現在のデータに名前を付けて保存します"));
  backend.CloseMenu();
  EXPECT_EQ(form.StatusBar.SimpleText(), "");
}

TEST_F(UiMenuTest, DisabledItemCannotBeChosenEnabledOneRunsAfterTheMenuClosed) {
  // KS1 starts disabled, so nothing runs and no hint is left behind.
  EXPECT_FALSE(backend.ChooseMenu(form.KS1));
  EXPECT_TRUE(form.clicked.empty());
  EXPECT_EQ(form.StatusBar.SimpleText(), "");

  EXPECT_TRUE(backend.ChooseMenu(form.KO1));
  EXPECT_EQ(form.clicked, (std::vector<std::string>{"KO1"}));
  // The hint was blank again by the time OnClick ran.
  EXPECT_EQ(form.hintDuringClick, "");

  form.KS1.SetEnabled(true);
  form.F1.SetEnabled(false);  // a disabled parent closes the way to its items
  EXPECT_FALSE(backend.ChooseMenu(form.KS1));
  form.F1.SetEnabled(true);
  // With parent and item both enabled, the way is open again.
  EXPECT_TRUE(backend.ChooseMenu(form.KS1));
  EXPECT_EQ(form.clicked, (std::vector<std::string>{"KO1", "KS1"}));
}

TEST_F(UiMenuTest, AccessKeyIsTheLetterAfterTheAmpersand) {
  EXPECT_EQ(form.F1.AccessKey(), 'F');
  EXPECT_EQ(form.KS1.AccessKey(), 'S');
  TMenuItem item{form, "X"};
  // The "&&" is a literal ampersand, and the 'j' after the single '&' is upper-cased.
  item.SetCaption("Tom && Jerry(&j)");
  EXPECT_EQ(item.AccessKey(), 'J');
  item.SetCaption(base::SjisFromUtf8("クリア"));
  EXPECT_EQ(item.AccessKey(), 0);
  item.SetCaption("\x83&F");  // '&' cannot end a two-byte character: the lead byte stands alone
  EXPECT_EQ(item.AccessKey(), 'F');
  EXPECT_THROW(form.MainMenu1.Add(form.KO1), std::logic_error);  // already under F1
}

TEST_F(UiMenuTest, MenuStateChangesAreMirrored) {
  backend.ClearChanges();
  form.KS1.SetEnabled(true);
  // The second call sets an equal value and mirrors nothing, so only one Enabled change is
  // counted.
  form.KS1.SetEnabled(true);
  form.KO1.SetChecked(true);
  EXPECT_EQ(backend.CountChanges(form.KS1, Property::Enabled), 1u);
  EXPECT_EQ(backend.CountChanges(form.KO1, Property::Checked), 1u);
}

TEST_F(UiMenuTest, FileDialogsAreAnsweredInOrderAndRecordWhatTheyShowed) {
  const std::string filter = base::SjisFromUtf8("セーブデータ|Data*.dat");
  const base::PathString folder = base::Path("C:fuyubard/DATA/SAVE/").native();
  const base::PathString chosen = base::Path("D:/saves/Data03.dat").native();
  for (TFileDialog* d : {static_cast<TFileDialog*>(&form.OpenDialog), static_cast<TFileDialog*>(&form.SaveDialog)}) {
    d->SetFilter(filter);
    d->SetDefaultExt("dat");
    d->SetInitialDir(folder);
  }
  form.SaveDialog.SetFileName(base::Path("Data01.dat").native());

  // Answers are queued in advance and taken in the order the dialogs run: the file goes to
  // OpenDialog, the cancel to SaveDialog.
  backend.AnswerFileDialog(chosen);
  backend.CancelFileDialog();
  EXPECT_TRUE(form.OpenDialog.Execute());
  EXPECT_EQ(form.OpenDialog.FileName(), chosen);
  EXPECT_FALSE(form.SaveDialog.Execute());
  EXPECT_EQ(form.SaveDialog.FileName(), base::Path("Data01.dat").native());  // cancel keeps it
  // Both queued answers were used up.
  EXPECT_EQ(backend.PendingFileDialogAnswers(), 0u);

  const auto& shown = backend.DialogsShown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].name, "OpenDialog");
  EXPECT_FALSE(shown[0].save);
  EXPECT_EQ(shown[0].filter, filter);
  EXPECT_EQ(shown[0].initialDir, folder);
  // OpenDialog was shown without a preset file name.
  EXPECT_TRUE(shown[0].fileName.empty());
  EXPECT_TRUE(shown[1].save);
  EXPECT_EQ(shown[1].fileName, base::Path("Data01.dat").native());
  EXPECT_EQ(shown[1].defaultExt, "dat");
}

TEST_F(UiMenuTest, DialogWithNoAnswerQueuedFailsTheTestEvenInsideAHandler) {
  form.KO1.OnClick = [this](TObject*) { form.OpenDialog.Execute(); };
  EXPECT_THROW(backend.ChooseMenu(form.KO1), ScriptError);  // not swallowed by the dispatch
  // The error display got nothing: the script error reached the caller instead of becoming a
  // message.
  EXPECT_TRUE(backend.Messages().empty());
}

}  // namespace
}  // namespace ui
