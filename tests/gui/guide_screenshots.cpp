// Takes the pictures of the players' guide (docs/images) from the real window: the editor
// with a save open in both window modes, showing the second character (the first one with
// every box: the first lacks 好感度), the same window showing the ninth character, whose
// missing boxes the guide explains, the list of changes with one edit, the restore dialog with
// two restore points, the slot dialog and the dialog of bringing a character from another save. The display's DPI is the prefix's
// (scripts/guide-screenshots.sh takes them at 96 and at 144 DPI).
// Run by scripts/guide-screenshots.sh under wine and Xvfb, in a wine prefix of its own.
//
//   guide_screenshots.exe OUTPUT_FOLDER      writes window-small.bmp, window-ninth.bmp,
//                                            window-large.bmp, changes-dialog.bmp,
//                                            restore-dialog.bmp, slot-dialog.bmp and
//                                            copy-dialog.bmp there,
//                                            and beside each dialog's picture NAME.record.txt:
//                                            its size and fixed texts (Program::DialogRecord),
//                                            which the window tests compare with the dialogs
//                                            the build shows (guide_pictures_test.cpp)
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "datafiles/character_fields.h"
#include "tests/gui/driver.h"
#include "tests/support/sample_files.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The sample save with each item's bonuses as the game writes them, so that showing a
// character changes nothing and the list of changes holds only the edit made for its picture.
testsupport::SampleSave GuideSave() {
  testsupport::SampleSave save = testsupport::DefaultSampleSave();
  for (testsupport::SampleCharacter& c : save.characters)
    if (c.itemIndex >= 0) c.itemBonus = datafiles::ItemBonusTable[size_t(c.itemIndex)];
  return save;
}

// A game folder as the game has it, so that the window's caption shows a real-looking path.
fs::path MakeGameFolder() {
  const fs::path saves = L"C:\\fuyubard\\DATA\\SAVE";
  fs::create_directories(saves);
  for (const auto& entry : fs::directory_iterator(saves)) fs::remove(entry.path());
  testsupport::SampleSave second = GuideSave();
  second.world.land = 20;
  second.world.month = 7;
  // An earlier play-through's second character, trained further (the picture of bringing her).
  testsupport::SampleCharacter& trained = second.characters[1];
  trained.maxHp = 180, trained.hp = 175, trained.combat = 95, trained.intellect = 72;
  trained.itemIndex = 12;
  trained.itemBonus = datafiles::ItemBonusTable[12];
  testsupport::WriteBytes(saves / L"Data001.dat", testsupport::SaveBytes(GuideSave()));
  testsupport::WriteBytes(saves / L"Data002.dat", testsupport::SaveBytes(second));
  testsupport::WriteText(saves / L"PlayList.dat", testsupport::PlayListText(5));
  testsupport::WriteBytes(saves / L"Memory.dat", testsupport::MemoryBytes());
  return saves;
}

// The dialog's picture NAME.bmp and its record NAME.record.txt.
void SaveDialogPicture(gui::Program& app, HWND dialog, const fs::path& out, const std::wstring& name) {
  app.SaveScreenshot((out / (name + L".bmp")).wstring(), dialog);
  std::ofstream record(out / (name + L".record.txt"), std::ios::binary);
  record << app.DialogRecord(dialog);
  if (!record.flush()) throw gui::DriverError("cannot write the record of " + gui::U8(name));
}

int Run(const fs::path& out) {
  const fs::path saves = MakeGameFolder();
  const fs::path backups = L"C:\\fuyubard-guide-backups";
  fs::remove_all(backups);
  SetEnvironmentVariableW(L"FB_EDIT_BACKUP_DIR", backups.c_str());
  gui::DeleteSettingsKey();
  gui::WriteSettings(1, saves.wstring() + L"\\");

  gui::Program app((saves / L"Data001.dat").wstring());
  app.WaitForMainWindow();
  // On a busy machine the first start in a new prefix may take longer than the driver waits
  // for one answer: the window is given a few more chances to come up.
  for (int attempt = 1;; ++attempt) {
    try {
      app.Flush();
      break;
    } catch (const gui::DriverError&) {
      if (attempt == 6) throw;
      Sleep(5000);
    }
  }
  app.PressButton(gui::ids::SpeedButton(2));  // every box shown
  app.Flush();
  app.SaveScreenshot((out / L"window-small.bmp").wstring());
  app.PressButton(gui::ids::SpeedButton(9));  // no ＨＰ, 忠誠, 素早さ or item
  app.Flush();
  app.SaveScreenshot((out / L"window-ninth.bmp").wstring());
  app.PressButton(gui::ids::SpeedButton(2));
  app.Flush();

  // Two restore points: 上書き保存 of an edit, then the gallery all on. Before the save, the
  // list of changes shows that edit.
  app.TypeInto(gui::ids::MaskEdit(15), L"20");
  app.ChooseMenu(L'e', L'l');
  const HWND changes = app.WaitForDialog(1201);  // the dialog that holds the list of changes
  SaveDialogPicture(app, changes, out, L"changes-dialog");
  app.PressDialogButton(changes, IDCANCEL);
  app.ChooseMenu(L'f', L'v');
  app.Flush();
  app.ChooseMenu(L'm', L'n');
  app.AnswerFileDialog(app.WaitForFileDialog(), L"");
  app.PressMessageButton(app.WaitForMessageBox(), IDOK);

  app.ChooseMenu(L'f', L'r');
  const HWND dialog = app.WaitForDialog(1101);  // the dialog that holds the restore list
  SaveDialogPicture(app, dialog, out, L"restore-dialog");
  app.PressDialogButton(dialog, IDCANCEL);

  app.ChooseMenu(L'f', L'l');
  const HWND slots = app.WaitForDialog(1301);  // the dialog that holds the slot list
  SaveDialogPicture(app, slots, out, L"slot-dialog");
  app.PressDialogButton(slots, IDCANCEL);

  // 別のセーブからキャラクターを持ってくる with the second save chosen: its characters, the
  // shown character chosen, and what bringing her would change.
  app.ChooseMenu(L'e', L'b');
  const HWND copy = app.WaitForDialog(1401);  // the dialog that holds its list of saves
  app.SelectListRow(GetDlgItem(copy, 1401), 2);  // Data002
  app.Flush();
  SaveDialogPicture(app, copy, out, L"copy-dialog");
  app.PressDialogButton(copy, IDCANCEL);

  app.ChooseMenu(L'w', L'l');
  app.Flush();
  app.SaveScreenshot((out / L"window-large.bmp").wstring());
  app.ChooseMenu(L'w', L's');  // the prefix keeps Small Font for the next run
  app.Flush();
  app.Close();
  app.WaitForExit();
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: guide_screenshots OUTPUT_FOLDER\n");
    return 2;
  }
  try {
    fs::create_directories(argv[1]);
    return Run(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "guide_screenshots: %s\n", e.what());
    return 1;
  }
}
