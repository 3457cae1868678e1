/*
 * Turns a folder's slot overview into what a slot list shows: five column heads with widths, five
 * Shift-JIS texts per slot, and one notice line. Texts are written in UTF-8 and converted as they
 * are returned.
 */
#include "editor/form/slot_rows.h"

#include "base/text_encoding.h"

namespace editor {
namespace {

// The line shown when the folder's list was not read, and why (UTF-8).
const char* ListNotReadText(datafiles::SlotListState state) {
  // Found and Missing share the not-found line below; only TooLarge and Unreadable name their own
  // reason.
  switch (state) {
    case datafiles::SlotListState::Found:
    case datafiles::SlotListState::Missing:
      break;
    case datafiles::SlotListState::TooLarge:
      return "セーブ一覧 (PlayList.dat) が大きすぎるため読み込みませんでした。フォルダにあるセーブファイルを表示しています。";
    case datafiles::SlotListState::Unreadable:
      return "セーブ一覧 (PlayList.dat) を読み込めません。フォルダにあるセーブファイルを表示しています。";
  }
  return "セーブ一覧 (PlayList.dat) が見つかりません。フォルダにあるセーブファイルを表示しています。";
}

}  // namespace

std::vector<ui::TListView::Column> SlotColumns() {
  return {{base::SjisFromUtf8("スロット"), 96},
          {base::SjisFromUtf8("ゲーム内の日付"), 100},
          {base::SjisFromUtf8("保存した日時"), 160},
          {base::SjisFromUtf8("1 人目"), 112},
          {base::SjisFromUtf8("資金"), 80, true}};
}

ui::TListView::Row SlotRowTexts(const datafiles::SlotRow& row) {
  std::string first, funds;
  switch (row.state) {
    case datafiles::SlotState::Data:
      first = row.firstNameSjis;
      // Funds are plain decimal without separators, e.g. 123456.
      funds = std::to_string(row.funds);
      break;
    case datafiles::SlotState::Unreadable:
      first = base::SjisFromUtf8("(読めません)");
      break;
    // Empty and Missing rows read alike here; the state itself still tells them apart.
    case datafiles::SlotState::Empty:
    case datafiles::SlotState::Missing:
      first = base::SjisFromUtf8("(空き)");
      break;
  }
  // Cell order must match SlotColumns.
  return {base::SjisFromPath(row.fileName), row.gameDateSjis, row.savedAtSjis, first, funds};
}

// The first matching case wins, so a folder with no rows says "セーブがありません" even when its list was
// also not read.
std::string SlotNotice(const datafiles::SlotOverview& overview) {
  if (!overview.folderFound) return base::SjisFromUtf8("フォルダが見つからないか、読み込めません。");
  if (overview.rows.empty()) return base::SjisFromUtf8("セーブがありません");  // an empty list says so
  if (!overview.listFound) return base::SjisFromUtf8(ListNotReadText(overview.listState));
  return {};
}

}  // namespace editor
