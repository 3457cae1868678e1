// Times the slot dialog of the real window: from the command スロットから開く to the dialog on the
// screen with every row of its list, on a folder of 99 saves with their slot list and on an
// empty folder; then, with a save of the 99 open, the slot dialog against the dialog of
// 別のセーブからキャラクターを持ってくる (the same rows, and the open save's ten characters and
// its preview). Run by scripts/benchmark.sh under wine and Xvfb.
//
//   slot_dialog_probe.exe [RUNS]     RUNS showings of each after one warm-up (15)
//
// Prints one line per folder or dialog ("slot-dialog <folder> <rows> <min ms> <median ms>",
// "copy-dialog saves99 ...") and the differences of the medians. The settings key is set to
// each folder in turn and removed at the end; the folders are made in a temporary folder and
// removed too.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/gui/driver.h"
#include "tests/support/sample_files.h"
#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSlotList = 1301;
constexpr WPARAM kSlotCommand = 1006;
constexpr int kCopySaveList = 1401;
constexpr int kCopyCharacterList = 1402;
constexpr WPARAM kCopyCommand = 1058;

struct Found {
  DWORD pid;
  int list = kSlotList;
  HWND dialog = nullptr;
};

BOOL CALLBACK TakeSlotDialog(HWND window, LPARAM param) {
  auto* f = reinterpret_cast<Found*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != f->pid || !IsWindowVisible(window) || GetDlgItem(window, f->list) == nullptr) return TRUE;
  f->dialog = window;
  return FALSE;
}

// The program's dialog that holds the list `list`, once it is on the screen.
HWND DialogWith(DWORD pid, int list) {
  Found found{pid, list};
  EnumWindows(TakeSlotDialog, reinterpret_cast<LPARAM>(&found));
  return found.dialog;
}

int RowsOf(HWND list) {
  DWORD_PTR count = 0;
  if (!SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count)) return -1;
  return int(count);
}

// One showing: milliseconds from the command to the dialog with `rows` rows, answering (the
// dialog of bringing a character: with its eleven rows of characters too).
double ShowOnce(gui::Program& app, int rows, WPARAM command = kSlotCommand, int list = kSlotList) {
  const auto start = Clock::now();
  PostMessageW(app.Main(), WM_COMMAND, command, 0);
  HWND dialog = nullptr;
  for (;;) {
    if (Clock::now() - start > std::chrono::seconds(20)) throw gui::DriverError("the dialog did not come");
    dialog = DialogWith(app.Pid(), list);
    if (dialog != nullptr && RowsOf(GetDlgItem(dialog, list)) == rows &&
        (list != kCopySaveList || RowsOf(GetDlgItem(dialog, kCopyCharacterList)) == 11))
      break;
    Sleep(0);
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  PostMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
  while (IsWindow(dialog)) Sleep(1);
  return ms;
}

int Run(int runs) {
  testsupport::TempDir dir;
  const std::filesystem::path empty = dir / "empty", full = dir / "saves99";
  std::filesystem::create_directories(empty);
  std::filesystem::create_directories(full);
  const std::vector<uint8_t> save = testsupport::SaveBytes(testsupport::DefaultSampleSave());
  for (int n = 1; n <= 99; ++n) {
    wchar_t name[16];
    swprintf(name, 16, L"Data%03d.dat", n);
    testsupport::WriteBytes(full / name, save);
  }
  testsupport::WriteText(full / "PlayList.dat", testsupport::PlayListText(100));

  struct Case {
    const char* label;
    std::filesystem::path folder;
    int rows;
  };
  double medians[2] = {};
  int i = 0;
  for (const Case& c : {Case{"empty", empty, 0}, Case{"saves99", full, 100}}) {
    gui::WriteSettings(1, c.folder.wstring() + L"\\");
    std::vector<double> times;
    {
      gui::Program app;
      app.WaitForMainWindow();
      ShowOnce(app, c.rows);  // warm-up
      for (int r = 0; r < runs; ++r) times.push_back(ShowOnce(app, c.rows));
      app.Close();
      app.WaitForExit();
    }
    std::sort(times.begin(), times.end());
    medians[i++] = times[times.size() / 2];
    std::printf("slot-dialog %-8s %4d rows  min %7.1f ms  median %7.1f ms\n", c.label, c.rows, times.front(),
                times[times.size() / 2]);
  }
  std::printf("slot-dialog median difference (99 saves - empty): %+.1f ms; aim within 200 ms: %s\n",
              medians[1] - medians[0], medians[1] - medians[0] <= 200 ? "met" : "NOT met");

  // With Data001 of the 99 open, the two dialogs in turn, on the same folder.
  gui::WriteSettings(1, full.wstring() + L"\\");
  std::vector<double> slot, copy;
  {
    gui::Program app((full / L"Data001.dat").wstring());
    app.WaitForMainWindow();
    ShowOnce(app, 100);
    ShowOnce(app, 100, kCopyCommand, kCopySaveList);
    for (int r = 0; r < runs; ++r) {
      slot.push_back(ShowOnce(app, 100));
      copy.push_back(ShowOnce(app, 100, kCopyCommand, kCopySaveList));
    }
    app.Close();
    app.WaitForExit();
  }
  gui::DeleteSettingsKey();
  std::sort(slot.begin(), slot.end());
  std::sort(copy.begin(), copy.end());
  const double slotMedian = slot[slot.size() / 2], copyMedian = copy[copy.size() / 2];
  std::printf("slot-dialog saves99, a save open  100 rows  min %7.1f ms  median %7.1f ms\n", slot.front(), slotMedian);
  std::printf("copy-dialog saves99, a save open  100 rows  min %7.1f ms  median %7.1f ms\n", copy.front(), copyMedian);
  std::printf("copy-dialog median difference (copy - slot dialog): %+.1f ms; aim within 50 ms: %s\n",
              copyMedian - slotMedian, copyMedian - slotMedian <= 50 ? "met" : "NOT met");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
  if (runs < 1) {
    std::fprintf(stderr, "usage: slot_dialog_probe.exe [RUNS]\n");
    return 2;
  }
  try {
    return Run(runs);
  } catch (const gui::DriverError& e) {
    std::fprintf(stderr, "slot_dialog_probe: %s\n", e.what());
    gui::DeleteSettingsKey();
    return 1;
  }
}
