// hold_probe: how long a guarded write holds its target (the time the game's own save of that
// file fails on Windows), from the open to the close, with an empty store and with a full one,
// and how long the restore of one save takes in an empty and in a full store. Native and under
// wine alike.
//   hold_probe FOLDER [RUNS]    (FOLDER: an empty scratch folder; prints one line per figure)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "datafiles/file_system.h"
#include "datafiles/guarded_write.h"
#include "datafiles/restore_point.h"

namespace {

using datafiles::OverwriteGameFile;
using datafiles::OverwriteRequest;
using datafiles::RestorePointStore;
namespace fs = datafiles::fs;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// RUNS guarded writes of `save`: the median time held and the median time of the whole write,
// in ms.
std::pair<double, double> TimeWrites(const base::PathString& save, const base::PathString& store, int runs,
                                     int first = 0) {
  std::vector<double> held, whole;
  for (int i = 0; i < runs; ++i) {
    const std::string before = *fs::ReadWholeFile(save);
    OverwriteRequest request;
    request.path = save;
    request.expected = before;
    request.bytes = before;
    request.bytes[100] = static_cast<char>(first + i);
    request.store = RestorePointStore(store);
    const auto start = std::chrono::steady_clock::now();
    const datafiles::OverwriteOutcome outcome = OverwriteGameFile(std::move(request));
    whole.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (outcome.status != datafiles::OverwriteStatus::Written) {
      std::fprintf(stderr, "hold_probe: a write was refused (%d)\n", static_cast<int>(outcome.status));
      std::exit(1);
    }
    held.push_back(outcome.heldFor.count() / 1000.0);
  }
  return {Median(held), Median(whole)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: hold_probe FOLDER [RUNS]\n");
    return 2;
  }
  const base::PathString folder = fs::PathFromUtf8(argv[1]);
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  const base::PathString save = fs::Join(folder, fs::PathFromUtf8("Data001.dat"));
  const base::PathString memory = fs::Join(folder, fs::PathFromUtf8("Memory.dat"));
  fs::MakeFolders(folder);
  fs::WriteNewFile(save, std::string(300 * 1024, 's'));
  fs::WriteNewFile(memory, std::string(1300, 'm'));
  const base::PathString empty = fs::Join(folder, fs::PathFromUtf8("empty"));
  const base::PathString full = fs::Join(folder, fs::PathFromUtf8("full"));

  // An empty store: each write's own point is the only one.
  std::vector<double> heldEmpty, wholeEmpty;
  for (int i = 0; i < runs; ++i) {
    RestorePointStore store(empty);
    for (const datafiles::RestorePoint& p : store.List()) fs::RemoveFlatFolder(store.FolderOf(p));
    const auto [held, whole] = TimeWrites(save, empty, 1);
    heldEmpty.push_back(held);
    wholeEmpty.push_back(whole);
  }
  // A full store: 200 points.
  RestorePointStore store(full);
  for (size_t i = 0; i < datafiles::kRestorePointsKept; ++i) store.Make(datafiles::RestoreAction::CgOn, {memory});
  const auto [heldFull, wholeFull] = TimeWrites(save, full, runs);

  // The restore of one save in an empty store: the point of the write just made is the only one.
  std::vector<double> restoreEmpty;
  const base::PathString restoreStore = fs::Join(folder, fs::PathFromUtf8("restore-empty"));
  for (int i = 0; i < runs; ++i) {
    RestorePointStore alone(restoreStore);
    for (const datafiles::RestorePoint& p : alone.List()) fs::RemoveFlatFolder(alone.FolderOf(p));
    TimeWrites(save, restoreStore, 1, 64 + 2 * i);
    const std::vector<datafiles::RestorePoint> points = alone.List();
    if (points.empty()) break;
    const auto start = std::chrono::steady_clock::now();
    const datafiles::GuardedRestoreOutcome outcome = datafiles::RestoreGuarded(alone, points.front(), true, nullptr);
    restoreEmpty.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (outcome.writeBack.restored.empty()) {
      std::fprintf(stderr, "hold_probe: a restore wrote nothing\n");
      return 1;
    }
  }

  // The restore of one save in the full store (the newest point that keeps it).
  std::vector<double> restore;
  for (int i = 0; i < runs; ++i) {
    std::optional<datafiles::RestorePoint> point;
    for (const datafiles::RestorePoint& p : store.List())
      if (p.action == datafiles::RestoreAction::Save) {
        point = p;
        break;
      }
    if (!point) break;
    TimeWrites(save, full, 1, 128 + 2 * i);  // the save differs from the point again
    const auto start = std::chrono::steady_clock::now();
    const datafiles::GuardedRestoreOutcome outcome = datafiles::RestoreGuarded(store, *point, true, nullptr);
    restore.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (outcome.writeBack.restored.empty()) {
      std::fprintf(stderr, "hold_probe: a restore wrote nothing\n");
      return 1;
    }
  }
  std::printf("target held (open to close), median of %d: empty store %.2f ms, full store (200 points) %.2f ms\n", runs,
              Median(heldEmpty), heldFull);
  std::printf("whole guarded write, median of %d: empty store %.1f ms, full store %.1f ms\n", runs, Median(wholeEmpty),
              wholeFull);
  std::printf("restore of one save, median of %d: empty store %.1f ms, full store %.1f ms\n", runs, Median(restoreEmpty),
              Median(restore));
  return 0;
}
