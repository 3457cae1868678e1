/*
 * Compares each file kept in a restore point with the file on disk now, and turns the results into
 * Shift-JIS rows for display. CompareWithFilesNow reads both sides of every file and picks its
 * kind by name. When a side cannot be read, it records a state; when both are read, CompareBytes
 * records differences specific to the kind. CompareBytes gets its two sides already ordered by
 * CompareFrom, while ComparisonRows orders only the whole-file texts itself, so both calls must be
 * given the same CompareFrom. NothingDiffers and HasDifference look only at the states and the
 * byte flags.
 */
#include "datafiles/restore_preview.h"

#include "datafiles/file_now.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "base/text_encoding.h"
#include "datafiles/cg_flags.h"
#include "datafiles/file_system.h"
#include "datafiles/memory_file.h"
#include "datafiles/save_image.h"
#include "datafiles/saved_game_summary.h"
#include "datafiles/slot_overview.h"

namespace datafiles {
namespace {

// Only the ASCII letters A to Z are folded to lower case; every other character must match
// exactly. The sizes are checked first, so std::equal never reads past the end of other.
bool SameNameIgnoringCase(const base::PathString& name, const char* ascii) {
  const base::PathString other = base::PathFromAscii(ascii);
  const auto lower = [](base::PathChar c) { return c >= 'A' && c <= 'Z' ? base::PathChar(c - 'A' + 'a') : c; };
  return name.size() == other.size() &&
         std::equal(name.begin(), name.end(), other.begin(), [&](base::PathChar a, base::PathChar b) {
           return lower(a) == lower(b);
         });
}

// SlotLineChange::key points at one of these two. ComparisonRows picks the item label by comparing
// the key's text with kGameDateKey.
constexpr char kGameDateKey[] = "gameDate";
constexpr char kSavedAtKey[] = "savedAt";

// Rows are paired by position, not by file name. For example, with 3 lines before and 4 after, n =
// 3 has no line before, so its text there is nullopt and both keys of that line are reported. Each
// line gives at most two changes, the game date first.
std::vector<SlotLineChange> SlotLinesThatDiffer(std::string_view before, std::string_view after) {
  const std::vector<SlotRow> a = SlotListRows(before), b = SlotListRows(after);
  std::vector<SlotLineChange> changes;
  for (size_t n = 0; n < std::max(a.size(), b.size()); ++n) {
    for (const char* key : {kGameDateKey, kSavedAtKey}) {
      const auto text = [&](const std::vector<SlotRow>& rows) -> std::optional<std::string> {
        if (n >= rows.size()) return std::nullopt;
        return std::string_view(key) == kGameDateKey ? rows[n].gameDateSjis : rows[n].savedAtSjis;
      };
      // The name comes from the before side when it has line n, else from the after side. Since n
      // is below the larger size, one of the two sides always has the line.
      SlotLineChange change{int(n), (n < a.size() ? a[n] : b[n]).fileName, key, text(a), text(b)};
      // A nullopt side never equals a text, so a line present on only one side always yields both
      // of its keys.
      if (change.beforeSjis != change.afterSjis) changes.push_back(std::move(change));
    }
  }
  return changes;
}

// Only the field that matches c.kind is filled, and only when the bytes differ.
void CompareBytes(const std::string& before, const std::string& after, KeptFileComparison& c) {
  c.bytesDiffer = before != after;
  if (!c.bytesDiffer) return;
  switch (c.kind) {
    case KeptFileKind::Save:
      c.saveChanges = ListSaveChanges(before, after);
      break;
    case KeptFileKind::SlotList:
      c.slotLines = SlotLinesThatDiffer(before, after);
      break;
    case KeptFileKind::Gallery: {
      const std::optional<int> b = CountCgFlagsOn(before), a = CountCgFlagsOn(after);
      // Both gallery counts are set together, only when both are known and unequal. Otherwise the
      // difference falls through to otherBytesDiffer.
      if (b && a && *b != *a) c.galleryBefore = b, c.galleryAfter = a;
      break;
    }
  }
  // This catches bytes that differ where nothing specific to the kind was found, such as equal
  // gallery counts or a changed byte that no save value shows. It keeps such a file from looking
  // unchanged in the rows.
  c.otherBytesDiffer = c.saveChanges.empty() && c.slotLines.empty() && !c.galleryBefore;
}

std::string Sjis(const char* utf8) { return base::SjisFromUtf8(utf8); }

// For example, 5 flags on gives "5 / " followed by CgFlagCount().
std::string GalleryText(int on) { return std::to_string(on) + " / " + std::to_string(CgFlagCount()); }

// What a whole file holds, for the side that could be read when the other could not.
std::string WholeFileText(KeptFileKind kind, const std::string& bytes) {
  // A save that SummarizeSavedGame can read becomes year, month, day and first name. A slot list
  // always becomes its row count, even 0.
  switch (kind) {
    case KeptFileKind::Save:
      if (const std::optional<SavedGameSummary> s = SummarizeSavedGame(bytes))
        return std::to_string(s->year) + Sjis("年") + std::to_string(s->month) + Sjis("月") + std::to_string(s->day) +
               Sjis("日 ") + s->firstNameSjis;
      break;
    case KeptFileKind::SlotList:
      return std::to_string(SlotListRows(bytes).size()) + Sjis(" 行");
    case KeptFileKind::Gallery:
      if (const std::optional<int> on = CountCgFlagsOn(bytes)) return GalleryText(*on);
      break;
  }
  // This is reached only for a save that cannot be summarized or a gallery whose count cannot be
  // read.
  return std::to_string(bytes.size()) + Sjis(" バイト");
}

}  // namespace

// Only the file name part is compared, and it must match whole: "Memory.dat.bak" counts as a save.
KeptFileKind KindOfKeptFile(const base::PathString& path) {
  const base::PathString name = base::FileNamePart(path);
  if (SameNameIgnoringCase(name, "PlayList.dat")) return KeptFileKind::SlotList;
  if (SameNameIgnoringCase(name, "Memory.dat")) return KeptFileKind::Gallery;
  return KeptFileKind::Save;
}

std::vector<KeptFileComparison> CompareWithFilesNow(const RestorePointStore& store, const RestorePoint& point,
                                                    CompareFrom from) {
  std::vector<KeptFileComparison> comparisons;
  for (const RestoreFile& file : point.files) {
    KeptFileComparison c;
    c.path = file.path;
    c.kind = KindOfKeptFile(file.path);
    // The file as a restore would find it: one that cannot be read whole is not compared
    // (and a restore leaves it alone).
    const FileNow read = ReadFileNow(file.path);
    std::optional<std::string> now = read.content();
    std::optional<std::string> copy = store.ReadCopy(point, file);
    // existsNow tells a missing file from one that is there but unreadable; ComparisonRows uses it
    // again for CopyDamaged.
    c.existsNow = !read.absent();
    // A damaged copy is checked first, so it wins even when the file now is unreadable. In that
    // case readSide stays nullopt.
    if (!copy) {
      c.state = KeptFileComparison::State::CopyDamaged;
      c.readSide = std::move(now);
    } else if (!now) {
      c.state = c.existsNow ? KeptFileComparison::State::UnreadableNow : KeptFileComparison::State::GoneNow;
      c.readSide = std::move(copy);
    } else if (from == CompareFrom::Now) {
      CompareBytes(*now, *copy, c);
    } else {
      CompareBytes(*copy, *now, c);
    }
    comparisons.push_back(std::move(c));
  }
  return comparisons;
}

// Any state other than Compared counts as a difference whatever the bytes are.
bool HasDifference(const KeptFileComparison& c) {
  return c.state != KeptFileComparison::State::Compared || c.bytesDiffer;
}

// This is true for an empty list.
bool NothingDiffers(const std::vector<KeptFileComparison>& comparisons) {
  return std::none_of(comparisons.begin(), comparisons.end(), HasDifference);
}

const std::string& GoneNowText() {
  // Each text is built once, on the first call, and the reference stays valid afterwards.
  static const std::string text = Sjis("（今はありません）");
  return text;
}
const std::string& UnreadableNowText() {
  static const std::string text = Sjis("（読めません）");
  return text;
}
const std::string& CopyDamagedText() {
  static const std::string text = Sjis("（バックアップのコピーがないか壊れています）");
  return text;
}

// A Compared file with equal bytes adds no rows. Within a file, the rows come in this order: save
// values, slot lines, gallery, then other data.
std::vector<ComparisonRow> ComparisonRows(const std::vector<KeptFileComparison>& comparisons, CompareFrom from) {
  std::vector<ComparisonRow> rows;
  for (const KeptFileComparison& c : comparisons) {
    const std::string file = base::SjisFromPath(base::FileNamePart(c.path));
    const auto add = [&](std::string target, std::string item, std::string before, std::string after) {
      rows.push_back({c.path, file, std::move(target), std::move(item), std::move(before), std::move(after)});
    };
    // A whole file that one side lacks: the texts of now and of the point, put in order.
    const auto whole = [&](const std::string& nowText, const std::string& pointText) {
      if (from == CompareFrom::Now)
        add("", Sjis("ファイル"), nowText, pointText);
      else
        add("", Sjis("ファイル"), pointText, nowText);
    };
    switch (c.state) {
      case KeptFileComparison::State::GoneNow:
        // CompareWithFilesNow stored the copy in readSide for this state, so it is never empty
        // here.
        whole(GoneNowText(), WholeFileText(c.kind, *c.readSide));
        continue;
      case KeptFileComparison::State::UnreadableNow:
        whole(UnreadableNowText(), WholeFileText(c.kind, *c.readSide));
        continue;
      case KeptFileComparison::State::CopyDamaged:
        // The now side shows the readable file's contents. Without one, it shows a placeholder
        // chosen by existsNow.
        whole(c.readSide ? WholeFileText(c.kind, *c.readSide) : c.existsNow ? UnreadableNowText() : GoneNowText(),
              CopyDamagedText());
        continue;
      case KeptFileComparison::State::Compared:
        break;
    }
    for (const SaveChange& s : c.saveChanges) add(s.targetName, s.label, s.oldText, s.newText);
    // This stands for a side of a slot line that has no such line.
    const std::string noLine = Sjis("（行なし）");
    for (const SlotLineChange& line : c.slotLines)
      add(base::SjisFromPath(line.slot), Sjis(std::string_view(line.key) == kGameDateKey ? "ゲーム内の日付" : "保存した日時"),
          line.beforeSjis.value_or(noLine), line.afterSjis.value_or(noLine));
    if (c.galleryBefore)
      add(Sjis("ＣＧ"), Sjis("ONのフラグ"), GalleryText(*c.galleryBefore), GalleryText(*c.galleryAfter));
    // Both sides show the same placeholder, since the data that differs is not shown as values.
    if (c.otherBytesDiffer) add("", Sjis("その他のデータ"), Sjis("（違います）"), Sjis("（違います）"));
  }
  return rows;
}

}  // namespace datafiles
