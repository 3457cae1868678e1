/*
 * Turns the editor's Shift-JIS results into UTF-8 terminal text and one-line JSON. Every message,
 * path and name is passed through PrintableText, which swaps control characters for U+FFFD so a
 * stored name cannot move the cursor or break a line. ColumnsOf measures terminal width, counting
 * full-width East Asian characters as two, and TextTable uses it to pad columns that hold
 * Japanese. SaveChange records from a set, max or diff become either "TARGET NAME LABEL OLD → NEW"
 * lines or JSON objects, and both forms share the target and item-name handling.
 */
#include "cli/fbedit_output.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <ostream>

#include "base/text_encoding.h"
#include "datafiles/character_fields.h"
#include "datafiles/edit_rules.h"

namespace fbedit {

// dump(-1) writes compact JSON on one line. With ensure_ascii false, non-ASCII text stays as UTF-8
// bytes. The replace handler writes U+FFFD for invalid UTF-8 in a string instead of throwing.
void PrintJsonLine(const Json& doc, std::ostream& out) {
  out << doc.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

void PrintMessage(std::ostream& stream, const std::string& sjisMessage) {
  // A message may hold a path (the slot list's), and so a name's control characters.
  stream << PrintableText(base::Utf8FromSjis(sjisMessage)) << '\n';
}

// If the path cannot be converted to UTF-8 and the conversion throws, a single U+FFFD stands for
// the whole argument.
std::string Utf8Argument(const base::PathString& arg) {
  try {
    return base::Path(arg).u8string();
  } catch (...) {
    return "\xEF\xBF\xBD";
  }
}

std::string PrintableText(std::string_view utf8) {
  std::string out;
  for (size_t pos = 0; pos < utf8.size();) {
    const base::Utf8CodePoint c = base::DecodeUtf8(utf8, pos);
    if (c.value < 0x20 || (c.value >= 0x7F && c.value <= 0x9F) || c.value == 0xFFFD)
      out += "\xEF\xBF\xBD";
    else
      out.append(utf8.substr(pos, c.length));
    pos += c.length;
  }
  return out;
}

std::string PrintablePath(const base::PathString& path) { return PrintableText(Utf8Path(path)); }

void PrintFileError(std::ostream& err, const base::PathString& path, const std::string& sjisMessage) {
  err << "fbedit: " << PrintablePath(path) << ": ";
  PrintMessage(err, sjisMessage);
}

// A writer-lock failure names the lock file, and any other failure names the file the restore
// point was for. Both messages end by saying nothing was written and point to --no-backup.
void PrintBackupFailure(std::ostream& err, const datafiles::BackupFailure& failure) {
  if (failure.kind == datafiles::BackupFailure::Kind::WriterLock) {
    err << "fbedit: the writers' lock " << PrintablePath(failure.path) << " cannot be taken: "
        << PrintableText(failure.reasonUtf8)
        << "\nfbedit: nothing was written (--no-backup writes without a restore point, with the lock beside the "
           "file)\n";
    return;
  }
  err << "fbedit: cannot make a restore point: " << PrintableText(failure.reasonUtf8) << ": " << PrintablePath(failure.path)
      << "\nfbedit: nothing was written (--no-backup writes without a restore point)\n";
}

namespace {

// Columns a character takes in a terminal: two for the wide and full-width forms of East
// Asian scripts (kana, kanji, full-width letters), one otherwise.
int ColumnsOf(char32_t c) {
  // These are the wide ranges: Hangul Jamo, CJK symbols, kana, CJK ideographs, Yi, Hangul
  // syllables, compatibility forms, and full-width forms and signs. Half-width katakana (from
  // U+FF61) and everything else count one column.
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
                    (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
                    (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
                    (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                    (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                    (c >= 0xFFE0 && c <= 0xFFE6);
  return wide ? 2 : 1;
}

}  // namespace

// Sums the widths of the code points, so "ヒバリ" is 6 columns and "hp" is 2.
size_t ColumnsOf(std::string_view utf8) {
  size_t columns = 0;
  for (size_t pos = 0; pos < utf8.size();) {
    const base::Utf8CodePoint c = base::DecodeUtf8(utf8, pos);
    columns += size_t(ColumnsOf(c.value));
    pos += c.length;
  }
  return columns;
}

// The header is kept as rows_[0], so a table always holds at least that one row.
TextTable::TextTable(std::vector<std::pair<std::string, Align>> columns) : columns_(std::move(columns)) {
  std::vector<std::string> header;
  for (const auto& column : columns_) header.push_back(column.first);
  rows_.push_back(std::move(header));
}

// Widths come only from the rows being printed. When withHeader is false, a long header does not
// widen its column.
void TextTable::Print(std::ostream& out, const std::string& indent, bool withHeader) const {
  const size_t first = withHeader ? 0 : 1;
  std::vector<size_t> widths(columns_.size(), 0);
  for (size_t r = first; r < rows_.size(); ++r)
    for (size_t i = 0; i < rows_[r].size() && i < widths.size(); ++i)
      widths[i] = std::max(widths[i], ColumnsOf(rows_[r][i]));
  for (size_t r = first; r < rows_.size(); ++r) {
    const std::vector<std::string>& row = rows_[r];
    std::string line = indent;
    for (size_t i = 0; i < widths.size(); ++i) {
      // A short row gets empty cells. Cells past the column count are never printed, because both
      // loops stop at widths.size().
      const std::string& cell = i < row.size() ? row[i] : std::string();
      // Cannot go negative: widths[i] was taken as a maximum over rows that include this one.
      const std::string padding(widths[i] - ColumnsOf(cell), ' ');
      if (i > 0) line += "  ";
      line += columns_[i].second == Align::right ? padding + cell : cell + padding;
    }
    // Strips the padding of the last cells. A line of only spaces becomes empty, because npos + 1
    // wraps to 0.
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
  }
}

namespace {

std::string TargetText(int target) { return target == datafiles::kWorldTarget ? "world" : std::to_string(target); }

// A value in JSON: a number, or an item by its name (null for none and for an index that
// names no item; the index and the bonuses are given beside it).
Json ChangeValue(const datafiles::SaveChange& c, int32_t value) {
  if (c.key != datafiles::EditKey::item) return value;
  // A negative value wraps to a large index here, and a value that names no item gives null.
  const std::optional<std::string> name = datafiles::ItemNameForIndex(uint32_t(value));
  return name ? Json(base::Utf8FromSjis(*name)) : Json(nullptr);
}

Json Numbers(const std::array<int32_t, 4>& values) { return Json::array({values[0], values[1], values[2], values[3]}); }

}  // namespace

// Gives a line such as "3 ヒバリ 最大ＨＰ 130 → 255", or "world 国 資金 100 → 5000" for country values.
std::string ChangeLine(const datafiles::SaveChange& c) {
  return TargetText(c.target) + ' ' + PrintableText(base::Utf8FromSjis(c.targetName)) + ' ' +
         base::Utf8FromSjis(c.label) + ' ' + PrintableText(base::Utf8FromSjis(c.oldText)) + " \u2192 " +
         PrintableText(base::Utf8FromSjis(c.newText));
}

// target is a number, or "world". For item changes, the raw indices and both sets of four bonuses
// are added beside the names, because a name can be null.
Json ChangeJson(const datafiles::SaveChange& c) {
  Json j;
  j["target"] = c.target == datafiles::kWorldTarget ? Json("world") : Json(c.target);
  j["name"] = base::Utf8FromSjis(c.targetName);
  j["key"] = c.keyName;
  j["old"] = ChangeValue(c, c.oldValue);
  j["new"] = ChangeValue(c, c.newValue);
  if (c.key == datafiles::EditKey::item) {
    j["oldItemIndex"] = c.oldValue;
    j["newItemIndex"] = c.newValue;
    j["oldItemBonus"] = Numbers(c.oldItemBonus);
    j["newItemBonus"] = Numbers(c.newItemBonus);
  }
  return j;
}

void PrintChangeLines(const std::vector<datafiles::SaveChange>& changes, std::ostream& out) {
  for (const datafiles::SaveChange& c : changes) out << ChangeLine(c) << '\n';
}

// The whole list is one JSON array on one line, which is "[]" when there are no changes.
void PrintChangesJson(const std::vector<datafiles::SaveChange>& changes, std::ostream& out) {
  Json list = Json::array();
  for (const datafiles::SaveChange& c : changes) list.push_back(ChangeJson(c));
  PrintJsonLine(list, out);
}

}  // namespace fbedit
