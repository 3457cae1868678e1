#include "datafiles/slot_overview.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "base/text_encoding.h"
#include "datafiles/file_access.h"
#include "datafiles/file_system.h"
#include "datafiles/save_image.h"
#include "datafiles/saved_game_summary.h"
#include "datafiles/slot_list.h"

namespace datafiles {
namespace {

// A text of a line is shown at most this long: the game's own texts are a dozen bytes.
constexpr size_t kMaxTextBytes = 64;

// `text` without blanks at either end, cut to kMaxTextBytes at a character's start.
std::string Shown(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  size_t end = 0;
  while (end < text.size()) {
    const size_t next = end + base::SjisCharLength(text, end);
    if (next > kMaxTextBytes) break;
    end = next;
  }
  return std::string(text.substr(0, std::min(end, text.size())));
}

// Reads a number of 1 to 4 digits at `at` (blanks before it skipped), then expects `next`
// (0: nothing). False when it is not there.
bool TakeNumber(std::string_view text, size_t& at, int& value, char next) {
  while (at < text.size() && text[at] == ' ') ++at;
  size_t digits = 0;
  value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
    value = value * 10 + (text[at++] - '0');
    ++digits;
  }
  if (digits == 0) return false;
  if (next == 0) return true;
  if (at >= text.size() || text[at] != next) return false;
  ++at;
  return true;
}

// "1998/07/21  09:05:33 PM" as a number that grows with the time; 0 when it is not one. (Read
// by hand: the runtime's scanf would add its whole number parser to the program.)
int64_t SavedOrder(std::string_view savedAt) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  size_t at = 0;
  if (!TakeNumber(savedAt, at, year, '/') || !TakeNumber(savedAt, at, month, '/') ||
      !TakeNumber(savedAt, at, day, ' ') || !TakeNumber(savedAt, at, hour, ':') ||
      !TakeNumber(savedAt, at, minute, ':') || !TakeNumber(savedAt, at, second, ' '))
    return 0;
  const std::string_view half = savedAt.substr(at);
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 12 || minute > 59 || second > 60 ||
      (half != "AM" && half != "PM"))
    return 0;
  const int64_t hour24 = hour % 12 + (half == "PM" ? 12 : 0);
  return ((((int64_t(year) * 13 + month) * 32 + day) * 24 + hour24) * 60 + minute) * 60 + second;
}

// Takes the in-game date and the time of saving from a line "Data001 : 03年05月14日 | 1998/07/21
// 09:05:33 PM". A blank is never the second byte of a character, so " : " and " | " found by
// bytes are the line's own. A line without them shows what it holds as its date.
void TakeLine(std::string_view line, SlotRow& row) {
  const size_t colon = line.find(" : ");
  std::string_view rest = colon == std::string_view::npos ? line : line.substr(colon + 3);
  const size_t bar = rest.find(" | ");
  row.gameDateSjis = Shown(rest.substr(0, bar));
  row.savedAtSjis = bar == std::string_view::npos ? std::string() : Shown(rest.substr(bar + 3));
  row.savedOrder = SavedOrder(row.savedAtSjis);
}

template <typename Char>
Char AsciiLower(Char c) {
  return c >= 'A' && c <= 'Z' ? Char(c - 'A' + 'a') : c;
}

// Whether `name` starts with `start` and ends with `end`, ASCII letters in any case (as the
// platform's "Data*.dat" matches them).
bool NameMatches(const base::PathString& name, const char* start, const char* end) {
  const base::PathString s = base::PathFromAscii(start), e = base::PathFromAscii(end);
  if (name.size() < s.size() + e.size()) return false;
  const auto same = [](base::PathChar a, base::PathChar b) { return AsciiLower(a) == AsciiLower(b); };
  return std::equal(s.begin(), s.end(), name.begin(), same) && std::equal(e.rbegin(), e.rend(), name.rbegin(), same);
}

bool IsSaveName(const base::PathString& name) { return NameMatches(name, "Data", ".dat"); }

bool SameName(const base::PathString& a, const base::PathString& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](base::PathChar x, base::PathChar y) { return AsciiLower(x) == AsciiLower(y); });
}

// The save's own name for line n: "Data007.dat".
base::PathString DefaultName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "Data%03d.dat", n);
  return base::PathFromAscii(name);
}

// What the save at folder/row.fileName holds; its summary when it is a save with data.
std::optional<SavedGameSummary> ReadSave(const base::PathString& folder, SlotRow& row) {
  const base::PathString path = fs::Join(folder, row.fileName);
  const std::optional<std::string> bytes = fs::ReadWholeFileBounded(path, kMaxSaveFileSize);
  if (!bytes) {
    row.state = fs::FileExists(path) ? SlotState::Unreadable : SlotState::Missing;
    return std::nullopt;
  }
  std::optional<SavedGameSummary> summary = SummarizeSavedGame(*bytes);
  if (!summary) {
    row.state = SlotState::Empty;
    return std::nullopt;
  }
  row.state = SlotState::Data;
  row.firstNameSjis = summary->firstNameSjis;
  row.funds = summary->funds;
  return summary;
}

// One row per line of the list. The name for line n is the folder's save whose name holds n
// (DataNNN.dat before any other); without one, DataNNN.dat, which is then missing.
void RowsFromList(const base::PathString& folder, const std::string& list,
                  const std::optional<std::vector<fs::FileEntry>>& files, SlotOverview& overview) {
  std::vector<base::PathString> names(kMaxSlotRows);
  if (files) {
    for (const fs::FileEntry& file : *files) {
      if (!IsSaveName(file.name)) continue;
      const std::optional<long> n = SlotNumber(base::SjisFromPath(file.name));
      if (!n || *n < 0 || *n >= kMaxSlotRows) continue;
      base::PathString& taken = names[size_t(*n)];
      const base::PathString exact = DefaultName(int(*n));
      if (taken.empty() || (!SameName(taken, exact) && (SameName(file.name, exact) || file.name < taken)))
        taken = file.name;
    }
  }
  for (SlotRow& row : SlotListRows(list)) {
    const base::PathString& name = names[size_t(row.line)];
    if (!name.empty()) row.fileName = name;
    // Without the file in the listing there is nothing to read: the row stays Missing.
    if (!files || !name.empty()) ReadSave(folder, row);
    overview.rows.push_back(std::move(row));
  }
}

// Without a list: the folder's Data*.dat files by name, dated as the game would date them.
void RowsFromFolder(const base::PathString& folder, std::vector<fs::FileEntry> files, SlotOverview& overview) {
  files.erase(std::remove_if(files.begin(), files.end(), [](const fs::FileEntry& f) { return !IsSaveName(f.name); }),
              files.end());
  std::sort(files.begin(), files.end(), [](const fs::FileEntry& a, const fs::FileEntry& b) { return a.name < b.name; });
  if (files.size() > size_t(kMaxSlotRows)) files.resize(size_t(kMaxSlotRows));
  for (const fs::FileEntry& file : files) {
    SlotRow row;
    row.fileName = file.name;
    const std::optional<SavedGameSummary> s = ReadSave(folder, row);
    const std::string line = SlotEntryLine(base::SjisFromPath(file.name), s ? s->year : 0, s ? s->month : 0,
                                           s ? s->day : 0,
                                           ToLocalDateTime(FileTimeFromUnixSeconds(file.modifiedUtcSeconds)));
    TakeLine(line, row);
    if (row.state != SlotState::Data) row.gameDateSjis.clear();
    overview.rows.push_back(std::move(row));
  }
}

// Why a list could not be read: not there, too large to be the game's, or unreadable.
SlotListState WhyNotRead(const base::PathString& listPath) {
  if (!fs::FileExists(listPath)) return SlotListState::Missing;
  std::optional<GameFile> file = GameFile::OpenExistingForReading(listPath);
  const std::optional<uint64_t> size = file ? file->Size() : std::nullopt;
  return size && *size > kMaxSlotListSize ? SlotListState::TooLarge : SlotListState::Unreadable;
}

}  // namespace

SlotOverview ReadSlotOverview(const base::PathString& folder) {
  SlotOverview overview;
  const std::optional<std::vector<fs::FileEntry>> files = fs::ListFiles(folder);
  overview.folderFound = files.has_value();
  const base::PathString listPath = fs::Join(folder, base::PathFromAscii("PlayList.dat"));
  const std::optional<std::string> list = fs::ReadWholeFileBounded(listPath, kMaxSlotListSize);
  overview.listFound = list.has_value();
  overview.listState = list ? SlotListState::Found : WhyNotRead(listPath);
  if (list) {
    RowsFromList(folder, *list, files, overview);
  } else if (files) {
    RowsFromFolder(folder, *files, overview);
  }
  return overview;
}

std::vector<SlotRow> SlotListRows(std::string_view list) {
  std::vector<SlotRow> rows;
  const std::string text = WithCrLfLineBreaks(list);
  size_t start = 0;
  for (int n = 0; n < kMaxSlotRows && start < text.size(); ++n) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    SlotRow row;
    row.line = n;
    row.fileName = DefaultName(n);
    TakeLine(std::string_view(text).substr(start, end - start), row);
    rows.push_back(std::move(row));
    start = end + 2;  // past the end: the text ended without a line break after this line
  }
  return rows;
}

int MostRecentlySavedRow(const SlotOverview& overview) {
  int best = -1;
  for (size_t i = 0; i < overview.rows.size(); ++i) {
    const SlotRow& row = overview.rows[i];
    if (row.state != SlotState::Data || row.savedOrder == 0) continue;
    if (best < 0 || row.savedOrder > overview.rows[size_t(best)].savedOrder) best = int(i);
  }
  return best;
}

}  // namespace datafiles
