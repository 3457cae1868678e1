// The CG commands on a real Memory.dat, through the shared open dialog.
#include <filesystem>
#include <vector>

#include "base/paths.h"
#include "datafiles/cg_flags.h"
#include "editor/form/form_test_support.h"

namespace editor::testing {
namespace {

namespace fs = std::filesystem;
using base::Path;
using base::PathString;

class CgCommands : public FormTest {
 protected:
  Path WriteMemory(const Path& folder, size_t size = 1300) {
    fs::create_directories(folder);
    const Path path = folder / "Memory.dat";
    testsupport::WriteBytes(path, testsupport::MemoryBytes(size));
    return path;
  }
  void Choose(ui::TMenuItem& item, const Path& path) {
    backend.AnswerFileDialog(path.native());
    ASSERT_TRUE(backend.ChooseMenu(item));
  }
  static std::vector<uint8_t> Flagged(std::vector<uint8_t> bytes, uint8_t flag) {
    EXPECT_TRUE(datafiles::ApplyCgFlags(bytes, flag));
    return bytes;
  }
  static PathString Folder(const Path& path) {
    PathString s = path.native();
    s.push_back(base::kPathSeparator);
    return s;
  }
};

TEST_F(CgCommands, AllOnThenClearRewriteTheFlagsInPlace) {
  const Path memory = WriteMemory(dir / "cg");
  Choose(form->KONN1, memory);
  EXPECT_EQ(NextMessage(), "ふゆ・ｂａｒｄ|書き換えました|0");
  const std::vector<uint8_t> on = Flagged(testsupport::MemoryBytes(1300), 1);
  EXPECT_EQ(testsupport::ReadBytes(memory), on);

  // The dialog offered Memory.dat in the current folder; the folder now follows the file.
  const ui::HeadlessBackend::DialogShown& shown = backend.DialogsShown().back();
  EXPECT_EQ(shown.name, "OpenDialog");
  EXPECT_EQ(shown.filter, Sjis("セーブデータ|Memory.dat"));
  EXPECT_EQ(shown.fileName, base::PathFromAscii("Memory.dat"));
  EXPECT_EQ(shown.initialDir.substr(shown.initialDir.size() - 5), base::PathFromAscii("SAVE") + base::kPathSeparator);
  EXPECT_EQ(form->Session().currentFolder, Folder(dir / "cg"));

  Choose(form->KC1, memory);
  EXPECT_EQ(NextMessage(), "ふゆ・ｂａｒｄ|書き換えました|0");
  EXPECT_EQ(testsupport::ReadBytes(memory), Flagged(on, 0));
  EXPECT_EQ(backend.DialogsShown().back().initialDir, Folder(dir / "cg"));
}

// A save or a slot list chosen in the dialog is named and left as it is.
TEST_F(CgCommands, ASaveOrASlotListIsRefusedByName) {
  const Path save = WriteSave("Data001.dat");
  const std::vector<uint8_t> saveBytes = testsupport::ReadBytes(save);
  Choose(form->KONN1, save);
  EXPECT_EQ(NextMessage(), "エラー|「Data001.dat」はセーブファイルです。ＣＧデータの入ったファイル (Memory.dat) "
                           "ではないので書き換えません|48");
  EXPECT_EQ(testsupport::ReadBytes(save), saveBytes);

  const Path list = dir / "PlayList.dat";
  testsupport::WriteBytes(list, testsupport::MemoryBytes(1300));
  Choose(form->KC1, list);
  EXPECT_EQ(NextMessage(), "エラー|「PlayList.dat」はセーブ一覧 (PlayList.dat) です。ＣＧデータの入ったファイル "
                           "(Memory.dat) ではないので書き換えません|48");
  EXPECT_EQ(testsupport::ReadBytes(list), testsupport::MemoryBytes(1300));
}

// The dialog's filter and file name are put back on every path, so the next Open shows
// its own again; InitialDir is not put back.
TEST_F(CgCommands, TheOpenDialogGetsItsFilterAndFileNameBack) {
  const Path save = WriteSave("Data001.dat");
  Open(save);
  const Path memory = WriteMemory(dir / "cg");
  const auto expectOpenDialogAsBefore = [&](const char* what) {
    EXPECT_EQ(form->OpenDialog.Filter(), Sjis("セーブデータ|Data*.dat")) << what;
    EXPECT_EQ(form->OpenDialog.FileName(), save.native()) << what;
  };

  backend.CancelFileDialog();
  ASSERT_TRUE(backend.ChooseMenu(form->KONN1));
  expectOpenDialogAsBefore("cancel");
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(form->Session().currentFolder, dir.folder());
  EXPECT_EQ(testsupport::ReadBytes(memory), testsupport::MemoryBytes(1300));

  Choose(form->KONN1, dir / "cg" / "Missing.dat");
  EXPECT_EQ(NextMessage(), "エラー|ファイルが開けません|48");
  expectOpenDialogAsBefore("cannot open");
  EXPECT_EQ(form->Session().currentFolder, dir.folder());

  Choose(form->KC1, memory);
  EXPECT_EQ(NextMessage(), "ふゆ・ｂａｒｄ|書き換えました|0");
  expectOpenDialogAsBefore("rewritten");

  // The next Open shows the save-file filter and the last file name again.
  backend.CancelFileDialog();
  ASSERT_TRUE(backend.ChooseMenu(form->KO1));
  EXPECT_EQ(backend.DialogsShown().back().filter, Sjis("セーブデータ|Data*.dat"));
  EXPECT_EQ(backend.DialogsShown().back().fileName, save.native());
  EXPECT_EQ(backend.DialogsShown().back().initialDir, Folder(dir / "cg"));
}

// A refused file gets the reason, never "書き換えました", and keeps every byte.
TEST_F(CgCommands, AFileTooShortForTheFlagsIsRefused) {
  const Path memory = WriteMemory(dir.path(), 1233);
  Choose(form->KONN1, memory);
  EXPECT_EQ(NextMessage(), "エラー|ＣＧデータの入ったファイルではありません|48");
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(testsupport::ReadBytes(memory), testsupport::MemoryBytes(1233));
  EXPECT_EQ(form->OpenDialog.Filter(), Sjis("セーブデータ|Data*.dat"));
}

#ifndef _WIN32
// A file that opens but cannot be written is reported, never "書き換えました".
TEST_F(CgCommands, AFailedWriteIsReported) {
  const Path memory = WriteMemory(dir / "cg");
  {
    WriteBlocker blocker;
    ASSERT_TRUE(blocker.active());
    backend.AnswerMessageBox(ui::kIdYes);  // no file can be written: go on without a restore point
    Choose(form->KONN1, memory);
  }
  EXPECT_EQ(NextMessage(), kNoRestorePointQuestion);
  EXPECT_EQ(NextMessage(), "エラー|ファイルに書き込めません\nバックアップは作成されていません。|48");
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(testsupport::ReadBytes(memory), testsupport::MemoryBytes(1300));
  EXPECT_EQ(form->OpenDialog.Filter(), Sjis("セーブデータ|Data*.dat"));
}
#endif

TEST_F(CgCommands, LeaveALoadedSaveAndTheControlsAlone) {
  const Path save = WriteSave("Data001.dat");
  Open(save);
  backend.Press(form->SpeedButton3);
  PasteOver(form->MaskEdit3, "99");
  const std::vector<uint8_t> image = form->Image()->buffer;

  Choose(form->KONN1, WriteMemory(dir / "cg"));
  EXPECT_EQ(NextMessage(), "ふゆ・ｂａｒｄ|書き換えました|0");
  EXPECT_EQ(form->Image()->buffer, image);
  EXPECT_EQ(form->MaskEdit3.Text(), "99");
  EXPECT_EQ(form->Session().currentCharacter, 2);
  EXPECT_TRUE(form->KS1.Enabled());
  EXPECT_EQ(form->Session().saveFileName, base::PathFromAscii("Data001.dat"));
  EXPECT_EQ(testsupport::ReadBytes(save), testsupport::SaveBytes(testsupport::DefaultSampleSave()));
}

}  // namespace
}  // namespace editor::testing
