#include "editor/form/changes_dialog.h"

#include <string>
#include <utility>

#include "base/text_encoding.h"
#include "editor/form/dialog_look.h"

namespace editor {

TChangesDialog::TChangesDialog(ui::TApplication& application, const std::vector<datafiles::SaveChange>& changes)
    : ui::TForm(application, "ChangesDialog") {
  StyleAsDialog(*this, "変更の一覧", 460, 330);
  const ui::TFont font = DialogFont();

  CountLabel.SetId(kChangesCountId);
  CountLabel.SetBounds(8, 8, 300, 13);
  CountLabel.SetFont(font);
  CountLabel.SetCaption(changes.empty() ? base::SjisFromUtf8("変更はありません")
                                        : std::to_string(changes.size()) + base::SjisFromUtf8(" 件の変更"));

  List.SetId(kChangesListId);
  List.SetBounds(8, 28, 436, 226);
  List.SetFont(font);
  List.SetTabOrder(0);
  List.SetAccessibleName(base::SjisFromUtf8("変更の一覧"));
  List.SetColumns({{base::SjisFromUtf8("対象"), 100},
                   {base::SjisFromUtf8("項目"), 96},
                   {base::SjisFromUtf8("変更前"), 110},
                   {base::SjisFromUtf8("変更後"), 110}});
  std::vector<ui::TListView::Row> rows;
  rows.reserve(changes.size());
  for (const datafiles::SaveChange& change : changes)
    rows.push_back({change.targetName, change.label, change.oldText, change.newText});
  List.SetRows(std::move(rows));
  List.SetItemIndex(changes.empty() ? -1 : 0);  // a reader starts at the first change

  // Enter and Esc both close it.
  PlaceButtonRow({{&CloseButton, ui::kIdCancel, "閉じる", 356, 88, true}}, 262, 1);
  CloseButton.SetModalResult(ui::kIdCancel);
}

}  // namespace editor
