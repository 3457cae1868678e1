// The CG commands in the real window: the dialog they show, the notice, and Memory.dat on disk.
#include "datafiles/cg_flags.h"
#include "tests/gui/gui_test_support.h"

namespace gui::testing {
namespace {

using testsupport::ReadBytes;

class GuiCg : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    save = WriteSave(dir.path(), "Data001.dat");
    WriteSave(dir.path(), "Data002.dat");
    memory = dir / "Memory.dat";
    testsupport::WriteBytes(memory, testsupport::MemoryBytes());
    WriteSettings(1, dir.folder());  // the dialogs open in the game folder
  }

  static std::vector<uint8_t> Flagged(uint8_t flag) {
    std::vector<uint8_t> bytes = testsupport::MemoryBytes();
    EXPECT_TRUE(datafiles::ApplyCgFlags(bytes, flag));
    return bytes;
  }

  // Answers 開く's "変更を保存しますか？" with No: nothing is saved, and the Open dialog comes.
  void KeepChangesAndGoOn() {
    const MessageBoxSeen box = app().WaitForMessageBox();
    EXPECT_EQ(U8(box.text), "変更を保存しますか？");
    app().PressMessageButton(box, IDNO);
  }
  Path save, memory;
};

TEST_F(GuiCg, AllOnAndClearRewriteMemoryDatAndLeaveTheWindowAlone) {
  Start();
  Open(save.wstring());
  app().TypeInto(ids::MaskEdit(3), L"45");
  // What the Open dialog shows before the CG commands borrow it. (With the change unsaved,
  // 開く asks first; No goes on to the dialog, whose Cancel leaves the window as it was.)
  app().ChooseMenu(L'f', L'o');
  KeepChangesAndGoOn();
  const FileDialogSeen openBefore = app().WaitForFileDialog();
  const int savesListed = app().FileListCount(openBefore, 2);
  EXPECT_EQ(savesListed, 2) << "Data*.dat lists the two saves only";
  app().CancelFileDialog(openBefore);

  const struct {
    wchar_t key;
    uint8_t flag;
  } kCommands[] = {{L'n', 1}, {L'c', 0}};
  for (const auto& command : kCommands) {
    SCOPED_TRACE(int(command.flag));
    app().ChooseMenu(L'm', command.key);
    const FileDialogSeen dialog = app().WaitForFileDialog();
    EXPECT_EQ(dialog.owner, app().Main());
    EXPECT_EQ(dialog.fileName, L"Memory.dat");
    EXPECT_EQ(dialog.fileType, L8("セーブデータ"));
    EXPECT_EQ(app().FileListCount(dialog, 1), 1) << "the filter lists Memory.dat only";
    app().AnswerFileDialog(dialog, L"");  // the proposed name, in the game folder
    EXPECT_EQ(Describe(DismissMessage()), "ふゆ・ｂａｒｄ | 書き換えました | OK");
    EXPECT_EQ(ReadBytes(memory), Flagged(command.flag));
  }

  // The window and the loaded save are untouched; the Open dialog is itself again.
  EXPECT_EQ(app().Text(ids::MaskEdit(3)), L"45");
  EXPECT_EQ(app().Caption(), CaptionFor(save));
  EXPECT_EQ(ReadBytes(save), testsupport::SaveBytes(testsupport::DefaultSampleSave()));
  app().ChooseMenu(L'f', L'o');
  KeepChangesAndGoOn();
  const FileDialogSeen openAfter = app().WaitForFileDialog();
  EXPECT_EQ(openAfter.fileName, openBefore.fileName);
  EXPECT_EQ(app().FileListCount(openAfter, 2), 2);
  app().CancelFileDialog(openAfter);
}

TEST_F(GuiCg, CancelledDialogWritesNothing) {
  Start();
  app().ChooseMenu(L'm', L'n');
  app().CancelFileDialog(app().WaitForFileDialog());
  EXPECT_FALSE(app().MessageBoxShown());
  EXPECT_EQ(ReadBytes(memory), testsupport::MemoryBytes());
}

// Root may open read-only files for writing; scripts/gui-tests.sh runs this as "nobody".
TEST_F(GuiCg, ReadOnlyMemoryDatIsRefusedAndUntouched) {
  if (MayWriteReadOnlyFiles()) GTEST_SKIP() << "this process may write read-only files";
  ASSERT_TRUE(SetFileAttributesW(memory.c_str(), FILE_ATTRIBUTE_READONLY));
  Start();
  app().ChooseMenu(L'm', L'n');
  app().AnswerFileDialog(app().WaitForFileDialog(), memory.wstring());
  EXPECT_EQ(Describe(DismissMessage()), "エラー | ファイルが開けません | OK");
  EXPECT_EQ(ReadBytes(memory), testsupport::MemoryBytes());
}

}  // namespace
}  // namespace gui::testing
