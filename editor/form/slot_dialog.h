#pragma once
// The slot dialog: the saves of a folder as the game's load screen shows them (slot, in-game
// date, time of saving) with the first character and the funds of each, from which a save is
// opened or the window's data saved over a slot. Shown modally by the main window's
// "スロットから開く(&L)...".
//
// Listing only reads. Opening and saving are the main window's own Open and Save As, with
// everything they do; the dialog adds the question that names the slot before a save.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/paths.h"
#include "datafiles/file_watch.h"
#include "datafiles/slot_overview.h"
#include "editor/ui/controls.h"

namespace editor {

// The dialog's fixed control numbers (IDCANCEL is the platform's "Esc" button).
constexpr int kSlotListId = 1301;
constexpr int kSlotOpenButtonId = 1302;
constexpr int kSlotSaveButtonId = 1303;
constexpr int kSlotFolderButtonId = 1304;
constexpr int kSlotFolderLabelId = 1305;
constexpr int kSlotNoticeLabelId = 1306;

// What the dialog needs of the main window.
struct SlotDialogHost {
  // The path of the save the window holds; empty when it holds none.
  std::function<base::PathString()> heldFile;
  // True when `path` names the save the window holds, however it is spelled (a linked folder,
  // another drive's name for it, a short name, another case): the window's own answer.
  std::function<bool(const base::PathString&)> holds;
  // Opens `path` as 開く opens a chosen file, after the question about unsaved changes. True
  // when the window holds that save afterwards.
  std::function<bool(const base::PathString&)> open;
  // Saves the window's data over `path` as 名前を付けて保存 does (the guard, the restore point,
  // the slot's line). True when it was saved.
  std::function<bool(const base::PathString&)> saveTo;
  // The person chose another folder (ending in a separator): the window's current folder.
  std::function<void(const base::PathString&)> folderChosen;
};

class TSlotDialog : public ui::TForm {
 public:
  // `folder`: the folder whose slots are shown first (the window's current folder).
  TSlotDialog(ui::TApplication& application, base::PathString folder, SlotDialogHost host);

  ui::TLabel FolderLabel{*this, "FolderLabel"};
  // Shown when the folder has no slot list or no save ("セーブがありません").
  ui::TLabel NoticeLabel{*this, "NoticeLabel"};
  ui::TListView List{*this, "List"};
  ui::TButton OpenButton{*this, "OpenButton"};
  ui::TButton SaveButton{*this, "SaveButton"};
  ui::TButton FolderButton{*this, "FolderButton"};
  ui::TButton CloseButton{*this, "CloseButton"};
  ui::TFolderDialog FolderDialog{*this, "FolderDialog"};
  // Follows the folder while the dialog is up: PlayList.dat and the listed saves, once a second.
  ui::TTimer FollowTimer{*this, "FollowTimer"};

  const base::PathString& Folder() const { return folder_; }
  // The slots the list shows, row by row.
  const datafiles::SlotOverview& Overview() const { return overview_; }

  void FormShow(ui::TObject* Sender);
  void ListSelectItem(ui::TObject* Sender);
  void OpenButtonClick(ui::TObject* Sender);
  void SaveButtonClick(ui::TObject* Sender);
  void FolderButtonClick(ui::TObject* Sender);
  // When PlayList.dat or a listed save has changed since the rows were read and held still,
  // reads them again, keeping the selected slot; while the list or a save could not be read,
  // tries again at every look.
  void FollowTimerTimer(ui::TObject* Sender);

 private:
  // Reads the folder's slots again and selects the row of `select` (a full path), else the
  // open save's, else the one saved last.
  void Refresh(const base::PathString& select = {});
  // The selected row's save, or nullptr.
  const datafiles::SlotRow* Selected() const;
  base::PathString PathOf(const datafiles::SlotRow& row) const;
  // Starts following the files the rows were read from.
  void Watch();
  // The list or a listed save could not be read when the rows were.
  bool SomethingUnread() const;

  base::PathString folder_;
  SlotDialogHost host_;
  datafiles::SlotOverview overview_;
  // PlayList.dat and each listed save, followed from when the rows were read; whether each
  // was missing at the last look.
  std::vector<datafiles::FileWatch> watches_;
  std::vector<bool> missing_;
};

}  // namespace editor
