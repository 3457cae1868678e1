#pragma once
// The restore dialog: the restore points, newest first, and the files of the chosen one put
// back where they were. Shown modally by the main window's "バックアップから復元(&R)...".
//
// Every restore first keeps the files it is about to overwrite in a restore point of its
// own, so that a restore can be undone the same way. The dialog stays open after a restore,
// its list brought up to date.
//
// Below the list it shows what restoring the chosen point would change against the files
// as they are now (datafiles/restore_preview.h), row by row, and how many rows that is.
#include <functional>
#include <string>
#include <vector>

#include "base/paths.h"
#include "datafiles/restore_point.h"
#include "editor/ui/controls.h"

namespace editor {

// The dialog's fixed control numbers (IDCANCEL is the platform's "Esc" button).
constexpr int kRestoreListId = 1101;
constexpr int kRestoreButtonId = 1102;
constexpr int kOpenBackupFolderButtonId = 1103;
constexpr int kRestorePreviewListId = 1104;
constexpr int kRestorePreviewCountId = 1105;
constexpr int kCloseButtonId = 2;
constexpr int kRestoreEmptyLabelId = 1110;

// What the dialog needs of the main window.
struct RestoreDialogHost {
  // Asked when no restore point of the files to be overwritten can be made: true writes
  // without one.
  std::function<bool(const datafiles::BackupFailure&)> writeWithoutRestorePoint;
  // Tells the person that another of the program's writers holds the lock.
  std::function<void()> writerBusy;
  // Called before files are written back: false stops the restore (the person chose to
  // keep the window's unsaved changes of one of them, or cancelled).
  std::function<bool(const std::vector<base::PathString>&)> beforeRestore;
  // Called with the files written back.
  std::function<void(const std::vector<base::PathString>&)> afterRestore;
};

class TRestoreDialog : public ui::TForm {
 public:
  TRestoreDialog(ui::TApplication& application, datafiles::RestorePointStore store, RestoreDialogHost host);

  ui::TListView List{*this, "List"};
  ui::TButton RestoreButton{*this, "RestoreButton"};
  ui::TButton OpenFolderButton{*this, "OpenFolderButton"};
  ui::TButton CloseButton{*this, "CloseButton"};
  ui::TLabel EmptyLabel{*this, "EmptyLabel"};  // "復元ポイントはありません" while the list is empty
  // ファイル, 対象, 項目, 今, 復元後: what a restore of the chosen point would change.
  ui::TListView PreviewList{*this, "PreviewList"};
  // "N 件の違い", "違いはありません", or why nothing is shown.
  ui::TLabel PreviewCount{*this, "PreviewCount"};

  // The restore points the list shows, row by row.
  const std::vector<datafiles::RestorePoint>& Points() const { return points_; }

  void FormShow(ui::TObject* Sender);
  void ListSelectItem(ui::TObject* Sender);
  void RestoreButtonClick(ui::TObject* Sender);
  void OpenFolderButtonClick(ui::TObject* Sender);

 private:
  // Reads the restore points again and selects the first.
  void Refresh();
  std::string Describe(const datafiles::RestorePoint& point) const;
  // Compares the chosen point with the files now and shows the rows below the list.
  void ShowPreview();

  datafiles::RestorePointStore store_;
  RestoreDialogHost host_;
  std::vector<datafiles::RestorePoint> points_;
};

}  // namespace editor
