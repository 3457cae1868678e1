// Times the restore dialog's preview in the real window: with 200 restore points listed, from
// selecting a point to the dialog showing what restoring it would change (its count line
// 1105, set once the rows of 1104 are). Run by scripts/benchmark.sh under wine and Xvfb.
//
//   restore_preview_probe.exe [RUNS]     RUNS selections after one warm-up (15)
//
// Each restore point holds a save, its slot list and Memory.dat, as 名前を付けて保存 and the
// CG commands keep them; point n's save differs from the save now in n % 5 + 1 values, so
// that rows next to each other show different counts. The points and the game folder are
// made in a temporary folder (FB_EDIT_BACKUP_DIR points there) and removed at the end.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "datafiles/restore_point.h"
#include "tests/gui/driver.h"
#include "tests/support/sample_files.h"
#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
constexpr int kPoints = 200;
constexpr int kRestoreList = 1101;
constexpr int kPreviewCount = 1105;
constexpr WPARAM kRestoreCommand = 1005;

// The rows the preview of list row `row` has: point kPoints - 1 - row, newest first.
int DifferencesOfRow(int row) { return (kPoints - 1 - row) % 5 + 1; }

void MakePoints(const fs::path& game, const fs::path& backups) {
  const testsupport::SampleSave now = testsupport::DefaultSampleSave();
  const std::vector<uint8_t> list = [] {
    const std::string text = testsupport::PlayListText(5);
    return std::vector<uint8_t>(text.begin(), text.end());
  }();
  const std::vector<uint8_t> memory = testsupport::MemoryBytes();
  testsupport::WriteBytes(game / "Data001.dat", testsupport::SaveBytes(now));
  testsupport::WriteBytes(game / "PlayList.dat", list);
  testsupport::WriteBytes(game / "Memory.dat", memory);
  for (int n = 0; n < kPoints; ++n) {
    testsupport::SampleSave kept = now;
    for (int c = 0; c < n % 5 + 1; ++c) kept.characters[size_t(c)].combat += 1;
    const std::vector<uint8_t> save = testsupport::SaveBytes(kept);
    char id[32], created[40];
    std::snprintf(id, sizeof id, "20990101-00%02d%02d-000", n / 60, n % 60);
    std::snprintf(created, sizeof created, "2099-01-01T00:%02d:%02d+00:00", n / 60, n % 60);
    datafiles::RestorePoint point{id, created, datafiles::RestoreAction::SaveAs, "0.16a", {}};
    const fs::path folder = backups / id;
    fs::create_directories(folder);
    for (const auto& [name, bytes] : {std::pair<const wchar_t*, const std::vector<uint8_t>*>{L"Data001.dat", &save},
                                      {L"PlayList.dat", &list},
                                      {L"Memory.dat", &memory}}) {
      testsupport::WriteBytes(folder / name, *bytes);
      point.files.push_back({(game / name).native(), bytes->size(), name});
    }
    const std::string manifest = *datafiles::ManifestJson(point);
    testsupport::WriteBytes(folder / datafiles::kManifestName, std::vector<uint8_t>(manifest.begin(), manifest.end()));
  }
}

struct Found {
  DWORD pid;
  HWND dialog = nullptr;
};

BOOL CALLBACK TakeRestoreDialog(HWND window, LPARAM param) {
  auto* f = reinterpret_cast<Found*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != f->pid || !IsWindowVisible(window) || GetDlgItem(window, kRestoreList) == nullptr) return TRUE;
  f->dialog = window;
  return FALSE;
}

std::wstring CountText(HWND dialog) {
  wchar_t text[64] = {};
  GetWindowTextW(GetDlgItem(dialog, kPreviewCount), text, 64);
  return text;
}

std::wstring ExpectedCount(int row) { return std::to_wstring(DifferencesOfRow(row)) + gui::W(" 件の違い"); }

void WaitForCount(HWND dialog, int row, Clock::time_point start) {
  const std::wstring expected = ExpectedCount(row);
  while (CountText(dialog) != expected) {
    if (Clock::now() - start > std::chrono::seconds(20))
      throw gui::DriverError("the preview of row " + std::to_string(row) + " did not come");
    Sleep(0);
  }
}

// Selects row `row` as a click does (the list's own selection, from the program's memory)
// and gives the milliseconds until the preview shows it.
double SelectOnce(gui::Program& app, HWND dialog, int row) {
  HWND list = GetDlgItem(dialog, kRestoreList);
  auto* remote = static_cast<char*>(VirtualAllocEx(app.Process(), nullptr, sizeof(LVITEMW), MEM_COMMIT, PAGE_READWRITE));
  if (remote == nullptr) throw gui::DriverError("no memory in the program for the list's selection");
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  WriteProcessMemory(app.Process(), remote, &item, sizeof item, nullptr);
  const auto start = Clock::now();
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(list, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 20000,
                      &ignored);
  WaitForCount(dialog, row, start);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  VirtualFreeEx(app.Process(), remote, 0, MEM_RELEASE);
  return ms;
}

int Run(int runs) {
  testsupport::TempDir dir;
  const fs::path game = dir / "game", backups = dir / "backups";
  fs::create_directories(game);
  MakePoints(game, backups);
  SetEnvironmentVariableW(L"FB_EDIT_BACKUP_DIR", backups.c_str());  // the program inherits it
  gui::DeleteSettingsKey();

  std::vector<double> times;
  {
    gui::Program app;
    app.WaitForMainWindow();
    const auto start = Clock::now();
    PostMessageW(app.Main(), WM_COMMAND, kRestoreCommand, 0);
    Found found{app.Pid()};
    while (found.dialog == nullptr) {
      if (Clock::now() - start > std::chrono::seconds(20)) throw gui::DriverError("the restore dialog did not come");
      EnumWindows(TakeRestoreDialog, reinterpret_cast<LPARAM>(&found));
      Sleep(1);
    }
    WaitForCount(found.dialog, 0, start);  // the newest point, selected at once
    SelectOnce(app, found.dialog, 1);      // warm-up
    for (int r = 0; r < runs; ++r) times.push_back(SelectOnce(app, found.dialog, 2 + r % (kPoints - 2)));
    PostMessageW(GetDlgItem(found.dialog, IDCANCEL), BM_CLICK, 0, 0);
    while (IsWindow(found.dialog)) Sleep(1);
    app.Close();
    app.WaitForExit();
  }
  gui::DeleteSettingsKey();
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  std::printf("restore-preview %d points, 1-5 rows: min %7.1f ms  median %7.1f ms; aim within 50 ms: %s\n", kPoints,
              times.front(), median, median <= 50 ? "met" : "NOT met");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
  if (runs < 1) {
    std::fprintf(stderr, "usage: restore_preview_probe.exe [RUNS]\n");
    return 2;
  }
  try {
    return Run(runs);
  } catch (const gui::DriverError& e) {
    std::fprintf(stderr, "restore_preview_probe: %s\n", e.what());
    gui::DeleteSettingsKey();
    return 1;
  }
}
