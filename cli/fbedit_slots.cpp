// fbedit slots: the save slots of a folder as the game's load screen shows them. Only reads.
#include <array>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/text_encoding.h"
#include "cli/fbedit_commands.h"
#include "cli/fbedit_output.h"
#include "datafiles/slot_overview.h"

namespace fbedit {

namespace {

using datafiles::SlotListState;
using datafiles::SlotState;

// These names are the JSON "state" values. Unreadable breaks out to the shared return, so a value
// outside the enum also reads "unreadable".
const char* SlotStateName(SlotState state) {
  switch (state) {
    case SlotState::Data:
      return "data";
    case SlotState::Empty:
      return "empty";
    case SlotState::Missing:
      return "missing";
    case SlotState::Unreadable:
      break;
  }
  return "unreadable";
}

// These names are the JSON "list" values, for example "tooLarge". An Unreadable state, or a value
// outside the enum, falls through to "unreadable".
const char* ListStateName(SlotListState state) {
  switch (state) {
    case SlotListState::Found:
      return "found";
    case SlotListState::Missing:
      return "missing";
    case SlotListState::TooLarge:
      return "tooLarge";
    case SlotListState::Unreadable:
      break;
  }
  return "unreadable";
}

// The line before the folder's saves when the list was not read: why it was not.
const char* ListNotReadText(SlotListState state) {
  // Found and Missing both fall through to the final "not found" text. ListSlots calls this only
  // when the list was not found.
  switch (state) {
    case SlotListState::Found:
    case SlotListState::Missing:
      break;
    case SlotListState::TooLarge:
      return "セーブ一覧 (PlayList.dat) が大きすぎるため読み込みませんでした。フォルダにあるセーブファイルを表示しています。";
    case SlotListState::Unreadable:
      return "セーブ一覧 (PlayList.dat) を読み込めません。フォルダにあるセーブファイルを表示しています。";
  }
  return "セーブ一覧 (PlayList.dat) が見つかりません。フォルダにあるセーブファイルを表示しています。";
}

// A row's cells: the first character "(空き)" for a missing or empty save, "(読めません)" for
// one that cannot be read; the funds only for a save with data.
std::vector<std::string> RowCells(const datafiles::SlotRow& row) {
  // funds stays empty unless the save holds data, so the right-aligned funds column is blank for
  // every other row.
  std::string first, funds;
  switch (row.state) {
    case SlotState::Data:
      first = PrintableText(base::Utf8FromSjis(row.firstNameSjis));
      funds = std::to_string(row.funds);
      break;
    case SlotState::Unreadable:
      first = "(読めません)";
      break;
    case SlotState::Empty:
    case SlotState::Missing:
      first = "(空き)";
      break;
  }
  // The cells are in the same order as the header that ListSlots builds.
  return {PrintablePath(row.fileName), PrintableText(base::Utf8FromSjis(row.gameDateSjis)),
          PrintableText(base::Utf8FromSjis(row.savedAtSjis)), first, funds};
}

void PrintSlotsJson(const datafiles::SlotOverview& overview, std::ostream& out) {
  Json slots = Json::array();
  for (const datafiles::SlotRow& row : overview.rows) {
    Json j;
    j["file"] = Utf8Path(row.fileName);
    // A negative line number becomes null. In the tests, the list's second line gives 1.
    j["line"] = row.line >= 0 ? Json(row.line) : Json(nullptr);
    j["gameDate"] = base::Utf8FromSjis(row.gameDateSjis);
    j["savedAt"] = base::Utf8FromSjis(row.savedAtSjis);
    j["state"] = SlotStateName(row.state);
    const bool data = row.state == SlotState::Data;
    // firstCharacter and funds are null unless the state is "data".
    j["firstCharacter"] = data ? Json(base::Utf8FromSjis(row.firstNameSjis)) : Json(nullptr);
    j["funds"] = data ? Json(row.funds) : Json(nullptr);
    slots.push_back(std::move(j));
  }
  Json doc;
  // listFound sits beside the list state, such as "missing" or "tooLarge", so JSON readers get
  // both.
  doc["listFound"] = overview.listFound;
  doc["list"] = ListStateName(overview.listState);
  doc["slots"] = std::move(slots);
  PrintJsonLine(doc, out);
}

}  // namespace

int ListSlots(const base::Path& folder, bool json, std::ostream& out, std::ostream& err) {
  const datafiles::SlotOverview overview = datafiles::ReadSlotOverview(base::AbsolutePath(folder.native()));
  // An unreadable folder prints one line on err and nothing on out; the tests expect exit code 1.
  if (!overview.folderFound) {
    err << "fbedit: " << PrintablePath(folder.native()) << ": the folder cannot be read\n";
    return kExitRefused;
  }
  // JSON output skips the explanatory line, because listFound and list already carry it.
  if (json) {
    PrintSlotsJson(overview, out);
    return kExitDone;
  }
  // Only in text mode, and only when the list was not found, a line before the table says why.
  if (!overview.listFound) out << ListNotReadText(overview.listState) << '\n';
  using Align = TextTable::Align;
  TextTable table({{"スロット", Align::left},
                   {"ゲーム内の日付", Align::left},
                   {"保存した日時", Align::left},
                   {"1 人目", Align::left},
                   {"資金", Align::right}});
  for (const datafiles::SlotRow& row : overview.rows) table.AddRow(RowCells(row));
  // Printed with no indent, unlike the tables of show.
  table.Print(out, "");
  return kExitDone;
}

}  // namespace fbedit
