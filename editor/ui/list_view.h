#pragma once
// A list of rows in columns (a report list), of which at most one row is selected.
#include <string>
#include <vector>

#include "editor/ui/control.h"

namespace ui {

class TListView : public TControl {
 public:
  TListView(TForm& owner, std::string name);

  struct Column {
    std::string Caption;  // Shift-JIS
    int Width = 0;        // pixels at 96 DPI
    bool AlignRight = false;  // numbers line up by their last digit
  };
  const std::vector<Column>& Columns() const { return columns_; }
  void SetColumns(std::vector<Column> columns);

  // One text per column for each row (Shift-JIS). Setting the rows clears the selection.
  using Row = std::vector<std::string>;
  const std::vector<Row>& Rows() const { return rows_; }
  void SetRows(std::vector<Row> rows);

  // The selected row, -1 for none. Setting a different one raises OnSelectItem.
  int ItemIndex() const { return item_index_; }
  void SetItemIndex(int index);

  bool Focusable() const override { return true; }

  // After the selected row changed, by the program or the person.
  TNotifyEvent OnSelectItem;
  // After the person double-clicked a row, which is selected by then.
  TNotifyEvent OnDblClick;
  // After the person pressed Enter in the list while a row is selected. A list with this
  // event takes Enter itself; in a list without it Enter presses the form's default button.
  TNotifyEvent OnActivate;

  // The person selected row `index` (-1: none) with the mouse or the keys: adopted without
  // telling the backend back; OnSelectItem runs (dispatched) when it differs.
  void UserSelectRow(int index);
  // The person double-clicked row `index` (-1: below the rows, which only selects none).
  void UserDoubleClickRow(int index);
  // The person pressed Enter in the list: OnActivate runs (dispatched) when a row is selected.
  void UserActivate();

 private:
  std::vector<Column> columns_;
  std::vector<Row> rows_;
  int item_index_ = -1;
};

}  // namespace ui
