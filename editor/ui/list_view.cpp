/*
 * Keeps a report list's columns, rows and single selected index. Program setters tell the backend
 * through Notify, while the User methods adopt the person's change silently and run the handlers
 * through Dispatch.
 */
#include "editor/ui/list_view.h"

#include "editor/ui/application.h"
#include "editor/ui/form.h"

namespace ui {

TListView::TListView(TForm& owner, std::string name)
    : TControl(owner, std::move(name), ComponentKind::ListView) {
  SetTabStop(true);
}

void TListView::SetColumns(std::vector<Column> columns) {
  columns_ = std::move(columns);
  Notify(Property::Columns);
}

void TListView::SetRows(std::vector<Row> rows) {
  const bool had_selection = item_index_ != -1;
  rows_ = std::move(rows);
  item_index_ = -1;
  Notify(Property::Items);
  if (had_selection) Raise(OnSelectItem, this);
}

void TListView::SetItemIndex(int index) {
  // An out-of-range index, such as 5 with 3 rows, or -2, becomes -1, which clears the selection.
  if (index < -1 || index >= static_cast<int>(rows_.size())) index = -1;
  if (index == item_index_) return;
  item_index_ = index;
  Notify(Property::Selection);
  Raise(OnSelectItem, this);
}

void TListView::UserSelectRow(int index) {
  if (index < -1 || index >= static_cast<int>(rows_.size())) index = -1;
  if (index == item_index_) return;
  item_index_ = index;
  App().Dispatch([this] { Raise(OnSelectItem, this); });
}

void TListView::UserDoubleClickRow(int index) {
  UserSelectRow(index);
  // An index that UserSelectRow turned into -1, or a plain -1, leaves no row selected, so no
  // OnDblClick runs.
  if (item_index_ < 0 || item_index_ != index) return;
  App().Dispatch([this] { Raise(OnDblClick, this); });
}

void TListView::UserActivate() {
  if (item_index_ < 0) return;
  App().Dispatch([this] { Raise(OnActivate, this); });
}

}  // namespace ui
