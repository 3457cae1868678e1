#pragma once
// The list of changes: every value that 上書き保存 would write differently now from the file
// as the last Open read it or the last save wrote it. Shown modally by the main window's
// "変更の一覧(&L)...".
#include <vector>

#include "datafiles/save_changes.h"
#include "editor/ui/controls.h"

namespace editor {

// The dialog's fixed control numbers (IDCANCEL is the platform's "Esc" button).
constexpr int kChangesListId = 1201;
constexpr int kChangesCountId = 1202;

class TChangesDialog : public ui::TForm {
 public:
  TChangesDialog(ui::TApplication& application, const std::vector<datafiles::SaveChange>& changes);

  ui::TListView List{*this, "List"};     // 対象, 項目, 変更前, 変更後: one row per change
  ui::TLabel CountLabel{*this, "CountLabel"};  // "変更はありません" or "N 件の変更"
  ui::TButton CloseButton{*this, "CloseButton"};
};

}  // namespace editor
