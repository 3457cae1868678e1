#pragma once
// What restoring a restore point would change, file by file, against the files as they are
// now (the restore dialog), or what has changed in them since the point was made (fbedit
// diff ID): in the terms a person knows each file by. A save by its values (the list of
// changes), PlayList.dat by its slots' lines (the in-game date and the time of saving),
// Memory.dat by the number of gallery flags that are on. Only reads.
#include <optional>
#include <string>
#include <vector>

#include "base/paths.h"
#include "datafiles/restore_point.h"
#include "datafiles/save_changes.h"

namespace datafiles {

// How a kept file is read, by its name: PlayList.dat and Memory.dat (any case), else a save.
enum class KeptFileKind { Save, SlotList, Gallery };
KeptFileKind KindOfKeptFile(const base::PathString& path);

// Which side a comparison starts from: the file now (what a restore would change: "before"
// is now, "after" the point's copy), or the point's copy (what changed since: the other way).
enum class CompareFrom { Now, Point };

// One text of a slot list's line that differs: its in-game date or its time of saving.
struct SlotLineChange {
  int line = 0;            // from 0
  base::PathString slot;   // the save's own name for the line, "Data003.dat"
  const char* key = "";    // "gameDate" or "savedAt", as fbedit slots --json names them
  // The text as the line has it (Shift-JIS, blanks around it taken off); nullopt: the list has no such line on
  // that side.
  std::optional<std::string> beforeSjis, afterSjis;
};

struct KeptFileComparison {
  base::PathString path;  // where the file is and goes back to
  KeptFileKind kind = KeptFileKind::Save;
  enum class State {
    Compared,       // both sides were read
    GoneNow,        // there is no file there now
    UnreadableNow,  // it is there but cannot be read (or is far larger than such a file)
    CopyDamaged,    // the point's copy is missing or not of its recorded size
  };
  State state = State::Compared;
  bool existsNow = true;  // a file is there now (readable or not)
  // Compared: whether any byte differs. Everything else counts as a difference.
  bool bytesDiffer = false;
  // Compared, by kind: the values of a save (old: the "before" side; empty when either is
  // no save), the texts of the slot list's lines, the gallery flags that are on (when both sides
  // are long enough to hold them and the counts differ).
  std::vector<SaveChange> saveChanges;
  std::vector<SlotLineChange> slotLines;
  std::optional<int> galleryBefore, galleryAfter;
  // Compared: bytes differ but none of the above shows it (data the editor does not show).
  bool otherBytesDiffer = false;
  // The side that could be read when the other could not (GoneNow, UnreadableNow:
  // the copy; CopyDamaged: the file now, when there is one).
  std::optional<std::string> readSide;
};

// One comparison per file of `point`, in the point's order. Every file is read bounded by
// the largest file of its kind.
std::vector<KeptFileComparison> CompareWithFilesNow(const RestorePointStore& store, const RestorePoint& point,
                                                    CompareFrom from);

// True when every file was compared and no byte differs: a restore would change nothing.
bool NothingDiffers(const std::vector<KeptFileComparison>& comparisons);
// Compared files whose bytes are the same are none.
bool HasDifference(const KeptFileComparison& comparison);

// The rows that show the comparisons (Shift-JIS): the file's name, what in it (a character,
// "国", a slot, "ＣＧ"), the item, and the texts before and after. A file gone now gives
// "（今はありません）" on its side of now.
struct ComparisonRow {
  base::PathString path;
  std::string file, target, item, before, after;
};
std::vector<ComparisonRow> ComparisonRows(const std::vector<KeptFileComparison>& comparisons, CompareFrom from);

// The texts the rows use, also for fbedit's JSON.
const std::string& GoneNowText();         // "（今はありません）"
const std::string& UnreadableNowText();   // "（読めません）"
const std::string& CopyDamagedText();     // "（バックアップのコピーがないか壊れています）"

}  // namespace datafiles
