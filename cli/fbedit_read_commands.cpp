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
#include "datafiles/restore_preview.h"
#include "datafiles/save_changes.h"

namespace fbedit {

using datafiles::SaveImage;

// Reads FILE with ReadSaveWithData, which is given err for its own messages. A file it cannot read
// ends with kExitRefused and nothing on out; otherwise the save goes to out as JSON or as text,
// and the result is kExitDone.
int ShowSave(const base::Path& file, bool json, std::ostream& out, std::ostream& err) {
  std::optional<SaveImage> image = ReadSaveWithData(file.native(), err);
  if (!image) return kExitRefused;
  if (json)
    PrintSaveJson(*image, out);
  else
    PrintSaveText(*image, out);
  return kExitDone;
}

namespace {

// The exit code says only whether the list of changes was empty, whichever form was printed, so an
// empty list still ends with kExitDone.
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
  // OLD is read first, and a failure returns at once, so NEW is not read and err gets one message.
  // Either failure is kExitUsage, a code apart from the done and changes results.
  const std::optional<SaveImage> before = ReadSaveWithData(oldFile.native(), err);
  if (!before) return kExitUsage;
  const std::optional<SaveImage> after = ReadSaveWithData(newFile.native(), err);
  if (!after) return kExitUsage;
  return PrintDiff(*before, *after, json, out);
}

namespace {

using datafiles::KeptFileComparison;

// A text of the preview's rows as JSON: null for a line the list does not have.
Json SideJson(const std::optional<std::string>& sjis) {
  // Shift-JIS text becomes a UTF-8 JSON string, and an empty optional becomes null, so an empty
  // line and a line the list does not have stay apart.
  return sjis ? Json(base::Utf8FromSjis(*sjis)) : Json(nullptr);
}

// The JSON objects of one file: a save's changes as diff OLD NEW gives them, the other
// differences as {"target", "name", "key", "old", "new"} of their own, each with "file".
void AddComparisonJson(const KeptFileComparison& c, Json& list) {
  const std::string file = Utf8Path(c.path);
  // Builds a new object with "file" set first and copies each key of J after it. With the ordered
  // JSON type, "file" stays the first key, as in {"file": "/game/Data001.dat", "target": ...,
  // "key": ...}.
  const auto add = [&](Json j) {
    Json withFile;
    withFile["file"] = file;
    for (const auto& item : j.items()) withFile[item.key()] = item.value();
    list.push_back(std::move(withFile));
  };
  // A file that was not compared has no per-field changes. Each row ComparisonRows gives for it
  // becomes one entry with key "file", a null target and name, and its before and after texts in
  // UTF-8.
  if (c.state != KeptFileComparison::State::Compared) {
    for (const datafiles::ComparisonRow& r : datafiles::ComparisonRows({c}, datafiles::CompareFrom::Point))
      add({{"target", nullptr}, {"name", nullptr}, {"key", "file"},
           {"old", base::Utf8FromSjis(r.before)}, {"new", base::Utf8FromSjis(r.after)}});
    return;
  }
  for (const datafiles::SaveChange& change : c.saveChanges) add(ChangeJson(change));
  for (const datafiles::SlotLineChange& line : c.slotLines)
    add({{"target", Utf8Path(line.slot)}, {"name", nullptr}, {"key", line.key},
         {"old", SideJson(line.beforeSjis)}, {"new", SideJson(line.afterSjis)}});
  // Reads galleryAfter whenever galleryBefore is set, so the comparison must set both together.
  if (c.galleryBefore)
    add({{"target", "gallery"}, {"name", nullptr}, {"key", "galleryFlagsOn"},
         {"old", *c.galleryBefore}, {"new", *c.galleryAfter}});
  if (c.otherBytesDiffer)
    add({{"target", nullptr}, {"name", nullptr}, {"key", "otherData"}, {"old", nullptr}, {"new", nullptr}});
}

// One file's lines: "Data001.dat: " before each, a save's changes as diff OLD NEW prints
// them, the other rows as the restore dialog shows them.
void PrintComparisonLines(const KeptFileComparison& c, std::ostream& out) {
  // Only the file's name, not its folder, prefixes each line.
  const std::string file = PrintablePath(base::FileNamePart(c.path)) + ": ";
  if (c.state == KeptFileComparison::State::Compared)
    for (const datafiles::SaveChange& change : c.saveChanges) out << file << ChangeLine(change) << '\n';
  for (const datafiles::ComparisonRow& r : datafiles::ComparisonRows({c}, datafiles::CompareFrom::Point)) {
    // For a compared save with changes, the loop stops at its first row, so none of its rows
    // print. With no changes, or for another kind of file, every row prints.
    if (c.state == KeptFileComparison::State::Compared && c.kind == datafiles::KeptFileKind::Save &&
        !c.saveChanges.empty())
      break;  // printed above, with the character's number
    const std::string target = r.target.empty() ? "" : PrintableText(base::Utf8FromSjis(r.target)) + ' ';
    out << file << target << base::Utf8FromSjis(r.item) << ' ' << PrintableText(base::Utf8FromSjis(r.before))
        << " \u2192 " << PrintableText(base::Utf8FromSjis(r.after)) << '\n';
  }
}

}  // namespace

int DiffRestorePoint(const std::string& id, bool json, std::ostream& out, std::ostream& err) {
  // A missing default store and an unknown id give the same message and kExitUsage.
  std::optional<datafiles::RestorePointStore> store = datafiles::RestorePointStore::AtDefaultRoot();
  const std::optional<datafiles::RestorePoint> point = store ? store->Find(id) : std::nullopt;
  if (!point) {
    err << "fbedit: " << PrintableText(id) << ": no such restore point\n";
    return kExitUsage;
  }
  // From the point's copies to the files now, as diff OLD NEW goes from OLD to NEW.
  const std::vector<KeptFileComparison> comparisons =
      datafiles::CompareWithFilesNow(*store, *point, datafiles::CompareFrom::Point);
  // The entries of all files go into one array, printed once after the loop, so the JSON stays a
  // single line however many files there are.
  Json list = Json::array();
  bool trouble = false;
  for (const KeptFileComparison& c : comparisons) {
    if (json)
      AddComparisonJson(c, list);
    else
      PrintComparisonLines(c, out);
    // Trouble with a file is reported on err while the loop goes on, so the other files are still
    // compared and printed.
    if (c.state == KeptFileComparison::State::UnreadableNow) {
      PrintFileError(err, c.path, datafiles::messages::CannotOpenFile());
      trouble = true;
    } else if (c.state == KeptFileComparison::State::CopyDamaged) {
      err << "fbedit: " << PrintablePath(c.path) << ": its copy in restore point " << PrintableText(id)
          << " is missing or damaged\n";
      trouble = true;
    }
  }
  if (json) PrintJsonLine(list, out);
  // Trouble outranks differences: with any reported file, the result is kExitUsage whatever
  // NothingDiffers says.
  if (trouble) return kExitUsage;
  return datafiles::NothingDiffers(comparisons) ? kExitDone : kExitChanges;
}

int ListRestorePoints(bool json, std::ostream& out, std::ostream& err) {
  std::optional<datafiles::RestorePointStore> store = datafiles::RestorePointStore::AtDefaultRoot();
  // With no known root, or a listing that cannot be read, nothing is listed and the result is
  // kExitRefused.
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
    // Unreadable ids follow all the points, each as {"id", "unreadable": true}.
    for (const std::string& id : listing.unreadable) list.push_back({{"id", id}, {"unreadable", true}});
    PrintJsonLine(list, out);
    return kExitDone;
  }
  if (listing.points.empty() && listing.unreadable.empty()) {
    out << "No restore points in " << PrintablePath(store->Root()) << "\n";
    return kExitDone;
  }
  // The points print in the order ListAll gives them.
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
