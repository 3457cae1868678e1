#pragma once
// fbedit's text for the terminal and for JSON: names and paths made safe to print, tables
// aligned by terminal columns, messages in the tool's "fbedit: PATH: message" form, and the
// list of changes as lines or JSON.
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/paths.h"
#include "datafiles/restore_point.h"
#include "datafiles/save_changes.h"

namespace fbedit {

using Json = nlohmann::ordered_json;  // keys in the order written

// A JSON document as one line. The texts are valid UTF-8 already; `replace` only guards
// against a converter slip.
void PrintJsonLine(const Json& doc, std::ostream& out);

// The program's own message (Shift-JIS) as a line of UTF-8 text.
void PrintMessage(std::ostream& stream, const std::string& sjisMessage);

// An argument or path as UTF-8 (U+FFFD for one with no UTF-8 form, an unpaired surrogate
// on Windows).
std::string Utf8Argument(const base::PathString& arg);
inline std::string Utf8Path(const base::PathString& path) { return Utf8Argument(path); }

// Text from a file or the command line as safe terminal text: control characters (which
// could move the cursor or change the terminal's state) become U+FFFD.
std::string PrintableText(std::string_view utf8);
// A path as terminal text.
std::string PrintablePath(const base::PathString& path);

// An error about a file, as command-line tools give it: "fbedit: PATH: message".
void PrintFileError(std::ostream& err, const base::PathString& path, const std::string& sjisMessage);

// Why no restore point could be made, and that nothing was written.
void PrintBackupFailure(std::ostream& err, const datafiles::BackupFailure& failure);

// Columns a text takes in a terminal: two for each wide or full-width East Asian character.
size_t ColumnsOf(std::string_view utf8);

// A table of text cells, aligned by terminal columns.
class TextTable {
 public:
  enum class Align { left, right };
  explicit TextTable(std::vector<std::pair<std::string, Align>> columns);
  void AddRow(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
  void Print(std::ostream& out, const std::string& indent, bool withHeader = true) const;

 private:
  std::vector<std::pair<std::string, Align>> columns_;
  std::vector<std::vector<std::string>> rows_;
};

// The list of changes one line each ("3 ヒバリ 最大ＨＰ 130 → 255", "world 国 資金 100 →
// 5000"), or as a JSON array of {"target", "name", "key", "old", "new"}.
void PrintChangeLines(const std::vector<datafiles::SaveChange>& changes, std::ostream& out);
void PrintChangesJson(const std::vector<datafiles::SaveChange>& changes, std::ostream& out);
// One change as one line (no line break) and as one JSON object.
std::string ChangeLine(const datafiles::SaveChange& change);
Json ChangeJson(const datafiles::SaveChange& change);

}  // namespace fbedit
