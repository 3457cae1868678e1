#pragma once
// What the window tests share: a clean start (no settings key, no game INI file), a demo game
// folder of real files, and the program started and driven through tests/gui/driver.h.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datafiles/file_time.h"
#include "datafiles/slot_list.h"
#include "base/text_encoding.h"
#include "tests/gui/driver.h"
#include "tests/support/backup_folder.h"
#include "tests/support/sample_files.h"
#include "tests/support/temp_dir.h"

namespace gui {
inline void PrintTo(const Size& s, std::ostream* out) { *out << s.width << " x " << s.height; }
}  // namespace gui

namespace gui::testing {

namespace fs = std::filesystem;
using base::Path;

// The window's texts as UTF-16, from the UTF-8 source text.
inline std::wstring L8(const char* utf8) { return W(utf8); }

// The ten character names of the default sample.
inline std::wstring SampleName(int k) {
  return W(testsupport::DefaultSampleSave().characters[size_t(k)].nameUtf8.c_str());
}

// The file's last-write time in local time, as the slot line shows it.
inline datafiles::LocalDateTime LocalWriteTime(const Path& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  FILETIME written{};
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  GetFileTime(h, nullptr, nullptr, &written);
  CloseHandle(h);
  const uint64_t ticks = uint64_t(written.dwHighDateTime) << 32 | written.dwLowDateTime;
  return datafiles::ToLocalDateTime(datafiles::FileTime{ticks});
}

// Saves a picture of the window (the main window unless told another) for people to look at,
// when the run asks for them.
inline void Screenshot(Program& app, const wchar_t* name, HWND window = nullptr) {
  wchar_t folder[MAX_PATH * 2] = {};
  if (GetEnvironmentVariableW(L"FB_SCREENSHOT_DIR", folder, MAX_PATH * 2) == 0) return;
  const std::wstring dir = WinePath(folder);
  CreateDirectoryW(dir.c_str(), nullptr);
  app.SaveScreenshot(dir + L"\\" + name, window);
}

// "title | text | buttons" of a message box, for one-line comparisons.
inline std::string Describe(const MessageBoxSeen& box) {
  return U8(box.title) + " | " + U8(box.text) + " | " + ButtonNames(box.buttons);
}

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteSettingsKey();
    RemoveGameIni();
    // The program started from here keeps its restore points in a folder of the test's own,
    // away from the game folder that the file dialogs list.
    testsupport::UseBackupFolder(backups.path() / "backups");
  }
  void TearDown() override {
    program.reset();  // ends the program if a failure left it running
    DeleteSettingsKey();
    RemoveGameIni();
  }

  // Starts the program (with `file` on its command line, in the current folder `folder` when
  // given) and waits for its window.
  Program& Start(const std::wstring& file = L"", const std::wstring& folder = L"") {
    program.reset();
    program = std::make_unique<Program>(file, folder);
    program->WaitForMainWindow();
    return *program;
  }
  Program& app() { return *program; }

  // A save file in `folder` (made if missing), with the slot list beside it.
  Path WriteSave(const Path& folder, const std::string& name,
                 const testsupport::SampleSave& save = testsupport::DefaultSampleSave(), int listLines = 5) {
    fs::create_directories(folder);
    const Path path = folder / name;
    testsupport::WriteBytes(path, testsupport::SaveBytes(save));
    if (!fs::exists(folder / "PlayList.dat"))
      testsupport::WriteText(folder / "PlayList.dat", testsupport::PlayListText(listLines));
    return path;
  }

  // Chooses "開く(&O)..." and answers the dialog with `path` (a bare name: the dialog's folder).
  FileDialogSeen Open(const std::wstring& path) {
    app().ChooseMenu(L'f', L'o');
    FileDialogSeen dialog = app().WaitForFileDialog();
    app().AnswerFileDialog(dialog, path);
    return dialog;
  }
  // Chooses "名前を付けて保存(&S)..." and answers the dialog with `path`.
  FileDialogSeen SaveAs(const std::wstring& path) {
    app().ChooseMenu(L'f', L's');
    FileDialogSeen dialog = app().WaitForFileDialog();
    app().AnswerFileDialog(dialog, path);
    return dialog;
  }
  // Reads the message box on the screen and presses its OK button.
  MessageBoxSeen DismissMessage() {
    MessageBoxSeen box = app().WaitForMessageBox();
    EXPECT_EQ(box.owner, app().Main()) << "the message box belongs to the main window";
    app().PressMessageButton(box, IDOK);
    return box;
  }

  // The window caption after an accepted Open.
  static std::wstring CaptionFor(const Path& path) { return L8("ふゆ・ｂａｒｄ ｴﾃﾞｨﾀ ") + path.wstring(); }

  testsupport::TempDir dir;
  testsupport::TempDir backups;
  std::unique_ptr<Program> program;
};

}  // namespace gui::testing
