// Times the slot dialog of the real window: from the command スロットから開く to the dialog on the
// screen with every row of its list, on a folder of 99 saves with their slot list and on an
// empty folder. Run by scripts/benchmark.sh under wine and Xvfb.
//
//   slot_dialog_probe.exe [RUNS]     RUNS showings on each folder after one warm-up (15)
//
// Prints one line per folder ("slot-dialog <folder> <rows> <min ms> <median ms>") and the
// difference of the medians. The settings key is set to each folder in turn and removed at
// the end; the folders are made in a temporary folder and removed too.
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

struct Found {
  DWORD pid;
  HWND dialog = nullptr;
};

BOOL CALLBACK TakeSlotDialog(HWND window, LPARAM param) {
  auto* f = reinterpret_cast<Found*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != f->pid || !IsWindowVisible(window) || GetDlgItem(window, kSlotList) == nullptr) return TRUE;
  f->dialog = window;
  return FALSE;
}

// The program's dialog that holds the slot list, once it is on the screen.
HWND SlotDialog(DWORD pid) {
  Found found{pid};
  EnumWindows(TakeSlotDialog, reinterpret_cast<LPARAM>(&found));
  return found.dialog;
}

// One showing: milliseconds from the command to the dialog with `rows` rows, answering.
double ShowOnce(gui::Program& app, int rows) {
  const auto start = Clock::now();
  PostMessageW(app.Main(), WM_COMMAND, kSlotCommand, 0);
  HWND dialog = nullptr;
  for (;;) {
    if (Clock::now() - start > std::chrono::seconds(20)) throw gui::DriverError("the slot dialog did not come");
    dialog = SlotDialog(app.Pid());
    DWORD_PTR count = 0;
    if (dialog != nullptr &&
        SendMessageTimeoutW(GetDlgItem(dialog, kSlotList), LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count) &&
        int(count) == rows)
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
  gui::DeleteSettingsKey();
  std::printf("slot-dialog median difference (99 saves - empty): %+.1f ms; aim within 200 ms: %s\n",
              medians[1] - medians[0], medians[1] - medians[0] <= 200 ? "met" : "NOT met");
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
