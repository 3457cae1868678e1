// Times 上書き保存 (Ctrl+S) in the real window with an empty store of restore points and with a
// full one (datafiles::kRestorePointsKept points, made by the program's own code, as saves of the
// same save and its slot list): from the keys to the status bar saying the save was written.
// Run by scripts/bench-window-save.sh under wine and Xvfb.
//
//   save_probe.exe [RUNS]     RUNS saves in each store after one warm-up save (10); the
//                             warm-up save in the full store is shown on its own
//
// Before each save a value is changed (the save writes other bytes each time) and the probe
// waits for the clock's next second, so that the status bar's "保存しました: ...（hh:mm:ss）" of
// the save differs from the one before. The empty store is emptied before every save; the full
// one stays full (each save makes a point and prunes the oldest). The game folder and the store
// are made in a temporary folder (FB_EDIT_BACKUP_DIR points there) and removed at the end.
#include <windows.h>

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

// Waits for the wall clock's next second.
void NextSecond() {
  SYSTEMTIME at{};
  GetLocalTime(&at);
  const WORD second = at.wSecond;
  do {
    Sleep(5);
    GetLocalTime(&at);
  } while (at.wSecond == second);
}

// One 上書き保存 of the open save after a change of its value `n`: the milliseconds from the
// keys to the status bar's new text.
double SaveOnce(gui::Program& app, int n) {
  app.TypeInto(gui::ids::MaskEdit(3), std::to_wstring(100 + n % 50));
  const std::wstring before = app.Text(gui::ids::kStatusBar);
  NextSecond();
  SetForegroundWindow(app.Main());
  const auto start = Clock::now();
  app.SendShortCut(L'S');
  std::wstring now;
  while ((now = app.Text(gui::ids::kStatusBar)) == before) {
    if (Clock::now() - start > std::chrono::seconds(20)) throw gui::DriverError("the save did not end");
    Sleep(0);
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (now.rfind(gui::W("保存しました"), 0) != 0) throw gui::DriverError("the save said: " + gui::U8(now));
  app.Flush();
  return ms;
}

struct Figures {
  double min, median, max;
};
Figures Of(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2], times.back()};
}

void EmptyFolder(const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
}

int Run(int runs) {
  testsupport::TempDir dir;
  const fs::path game = dir / "game", backups = dir / "backups";
  fs::create_directories(game);
  const fs::path save = game / "Data001.dat", list = game / "PlayList.dat";
  testsupport::WriteBytes(save, testsupport::SaveBytes(testsupport::DefaultSampleSave()));
  testsupport::WriteText(list, testsupport::PlayListText(5));
  fs::create_directories(backups);
  SetEnvironmentVariableW(L"FB_EDIT_BACKUP_DIR", backups.c_str());  // the program inherits it
  gui::DeleteSettingsKey();

  std::vector<double> empty, full;
  size_t pointsAfter = 0;
  double firstFull = 0;
  {
    gui::Program app(save.wstring());
    app.WaitForMainWindow();
    EmptyFolder(backups);
    SaveOnce(app, 0);  // warm-up
    for (int r = 0; r < runs; ++r) {
      EmptyFolder(backups);
      empty.push_back(SaveOnce(app, 1 + r));
    }

    // The full store: the program's own points, oldest first.
    EmptyFolder(backups);
    datafiles::RestorePointStore store(backups.native());
    const std::vector<base::PathString> kept{save.native(), list.native()};
    for (size_t i = 0; i < datafiles::kRestorePointsKept; ++i)
      if (!store.Make(datafiles::RestoreAction::Save, kept))
        throw gui::DriverError("a restore point could not be made");
    // The first save in the full store reads every point's manifest (the window has not seen
    // them yet); later ones read only the points that are new to it.
    firstFull = SaveOnce(app, 0);
    for (int r = 0; r < runs; ++r) full.push_back(SaveOnce(app, 1 + r));
    pointsAfter = store.List().size();
  }
  gui::DeleteSettingsKey();
  const Figures e = Of(empty), f = Of(full);
  std::printf("save empty store:            min %7.1f ms  median %7.1f ms  max %7.1f ms\n", e.min, e.median, e.max);
  std::printf("save full store (%zu points): min %7.1f ms  median %7.1f ms  max %7.1f ms\n", pointsAfter, f.min,
              f.median, f.max);
  std::printf("first save in the full store (every manifest read): %.1f ms\n", firstFull);
  std::printf("full store against empty: %+.1f ms (medians); aim within 50 ms: %s\n", f.median - e.median,
              f.median - e.median <= 50 ? "met" : "NOT met");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
  if (runs < 1) {
    std::fprintf(stderr, "usage: save_probe.exe [RUNS]\n");
    return 2;
  }
  try {
    return Run(runs);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "save_probe: %s\n", e.what());
    gui::DeleteSettingsKey();
    return 1;
  }
}
