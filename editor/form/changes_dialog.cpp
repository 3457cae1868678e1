#include "editor/form/changes_dialog.h"

#include <algorithm>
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
  CountLabel.SetBounds(8, 8, 436, 13);  // as wide as the list: the count of corrections follows
  CountLabel.SetFont(font);
  // A value that showing its character brought into range is marked "（補正）" after its new
  // value, and the count says how many of the changes are such.
  const size_t corrected = size_t(std::count_if(changes.begin(), changes.end(),
                                                [](const datafiles::SaveChange& c) { return c.broughtIntoRange; }));
  std::string count = changes.empty() ? base::SjisFromUtf8("変更はありません")
                                      : std::to_string(changes.size()) + base::SjisFromUtf8(" 件の変更");
  if (corrected > 0)
    count += base::SjisFromUtf8("（うち ") + std::to_string(corrected) + base::SjisFromUtf8(" 件は範囲外の値の補正）");
  CountLabel.SetCaption(count);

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
    rows.push_back({change.targetName, change.label, change.oldText,
                    change.newText + (change.broughtIntoRange ? base::SjisFromUtf8("（補正）") : std::string())});
  List.SetRows(std::move(rows));
  List.SetItemIndex(changes.empty() ? -1 : 0);  // a reader starts at the first change

  // Enter and Esc both close it.
  PlaceButtonRow({{&CloseButton, ui::kIdCancel, "閉じる", 356, 88, true}}, 262, 1);
  CloseButton.SetModalResult(ui::kIdCancel);
}

}  // namespace editor
