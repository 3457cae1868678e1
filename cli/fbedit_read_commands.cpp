// The commands that only read: show, diff and backups (slots has a file of its own).
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/text_encoding.h"
#include "cli/fbedit_commands.h"
#include "cli/fbedit_output.h"
#include "cli/fbedit_saves.h"
#include "cli/fbedit_show_output.h"
#include "datafiles/messages.h"
#include "datafiles/restore_point.h"
#include "datafiles/save_changes.h"

namespace fbedit {

using datafiles::SaveImage;

int ShowSave(const base::Path& file, bool json, std::ostream& out, std::ostream& err) {
  std::optional<SaveImage> image = datafiles::ReadSaveImage(base::AbsolutePath(file.native()));
  if (!image) {
    PrintFileError(err, file.native(), datafiles::messages::CannotOpenFile());
    return kExitRefused;
  }
  if (!datafiles::HasSaveData(*image)) {
    PrintFileError(err, file.native(), datafiles::messages::NotSaveData());
    return kExitRefused;
  }
  if (json)
    PrintSaveJson(*image, out);
  else
    PrintSaveText(*image, out);
  return kExitDone;
}

namespace {

int PrintDiff(const SaveImage& before, const SaveImage& after, bool json, std::ostream& out) {
  const std::vector<datafiles::SaveChange> changes = datafiles::ListSaveChanges(before, after);
  if (json)
    PrintChangesJson(changes, out);
  else
    PrintChangeLines(changes, out);
  return changes.empty() ? kExitDone : kExitChanges;
}

}  // namespace

int DiffSaves(const base::Path& oldFile, const base::Path& newFile, bool json, std::ostream& out,
              std::ostream& err) {
  const std::optional<SaveImage> before = ReadSaveWithData(oldFile.native(), err);
  if (!before) return kExitUsage;
  const std::optional<SaveImage> after = ReadSaveWithData(newFile.native(), err);
  if (!after) return kExitUsage;
  return PrintDiff(*before, *after, json, out);
}

int DiffRestorePoint(const std::string& id, bool json, std::ostream& out, std::ostream& err) {
  std::optional<datafiles::RestorePointStore> store = datafiles::RestorePointStore::AtDefaultRoot();
  const std::optional<datafiles::RestorePoint> point = store ? store->Find(id) : std::nullopt;
  if (!point) {
    err << "fbedit: " << PrintableText(id) << ": no such restore point\n";
    return kExitUsage;
  }
  for (const datafiles::RestoreFile& f : point->files) {
    const std::optional<std::string> copy = store->ReadCopy(*point, f);
    if (!copy) continue;
    const SaveImage before = datafiles::SaveImageFromBytes(*copy);
    if (!datafiles::HasSaveData(before)) continue;
    const std::optional<SaveImage> after = ReadSaveWithData(f.path, err);
    if (!after) return kExitUsage;
    return PrintDiff(before, *after, json, out);
  }
  err << "fbedit: " << PrintableText(id) << ": the restore point holds no save\n";
  return kExitUsage;
}

int ListRestorePoints(bool json, std::ostream& out, std::ostream& err) {
  std::optional<datafiles::RestorePointStore> store = datafiles::RestorePointStore::AtDefaultRoot();
  if (!store) {
    err << "fbedit: no folder for restore points is known (set FB_EDIT_BACKUP_DIR)\n";
    return kExitRefused;
  }
  const datafiles::RestorePointListing listing = store->ListAll();
  if (!listing.readable) {
    err << "fbedit: " << PrintablePath(store->Root()) << ": the restore points cannot be read\n";
    return kExitRefused;
  }
  if (json) {
    Json list = Json::array();
    for (const datafiles::RestorePoint& p : listing.points) {
      Json files = Json::array();
      for (const datafiles::RestoreFile& f : p.files) files.push_back({{"path", Utf8Path(f.path)}, {"size", f.size}});
      list.push_back({{"id", p.id}, {"created", p.created}, {"action", datafiles::RestoreActionName(p.action)},
                      {"files", std::move(files)}});
    }
    for (const std::string& id : listing.unreadable) list.push_back({{"id", id}, {"unreadable", true}});
    PrintJsonLine(list, out);
    return kExitDone;
  }
  if (listing.points.empty() && listing.unreadable.empty()) {
    out << "No restore points in " << PrintablePath(store->Root()) << "\n";
    return kExitDone;
  }
  out << "Restore points in " << PrintablePath(store->Root()) << ", newest first:\n";
  for (const datafiles::RestorePoint& p : listing.points) {
    out << PrintableText(p.id) << "  " << PrintableText(p.created) << "  " << datafiles::RestoreActionName(p.action)
        << '\n';
    for (const datafiles::RestoreFile& f : p.files)
      out << "    " << PrintablePath(f.path) << " (" << f.size << " bytes)\n";
  }
  for (const std::string& id : listing.unreadable) out << PrintableText(id) << "  (unreadable manifest)\n";
  return kExitDone;
}

}  // namespace fbedit
