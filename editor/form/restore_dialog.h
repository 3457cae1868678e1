#pragma once
// The restore dialog: the restore points, newest first, and the files of the chosen one put
// back where they were. Shown modally by the main window's "バックアップから復元(&R)...".
//
// Every restore first keeps the files it is about to overwrite in a restore point of its
// own, so that a restore can be undone the same way. The dialog stays open after a restore,
// its list brought up to date.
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
constexpr int kCloseButtonId = 2;
constexpr int kRestoreEmptyLabelId = 1110;

// What the dialog needs of the main window.
struct RestoreDialogHost {
  // Asked when no restore point of the files to be overwritten can be made: true writes
  // without one.
  std::function<bool()> writeWithoutRestorePoint;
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

  datafiles::RestorePointStore store_;
  RestoreDialogHost host_;
  std::vector<datafiles::RestorePoint> points_;
};

}  // namespace editor
