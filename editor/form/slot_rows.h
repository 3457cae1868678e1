#pragma once
// The rows of a folder's saves as the slot dialog shows them, shared by every dialog that
// lists them (the slot dialog, bringing a character from another save): the columns, one
// row's texts, and the line that says why the folder's PlayList.dat was not read.
#include <string>
#include <vector>

#include "datafiles/slot_overview.h"
#include "editor/ui/list_view.h"

namespace editor {

// スロット, ゲーム内の日付, 保存した日時, 1 人目, 資金.
std::vector<ui::TListView::Column> SlotColumns();
// A row as the list shows it (Shift-JIS): the first character "(空き)" for a missing or empty
// save, "(読めません)" for one that cannot be read; the funds only for a save with data.
ui::TListView::Row SlotRowTexts(const datafiles::SlotRow& row);
// The line shown under the list (Shift-JIS), empty when there is none: the folder cannot be
// read, it has no save ("セーブがありません"), or its list was not read and why.
std::string SlotNotice(const datafiles::SlotOverview& overview);

}  // namespace editor
