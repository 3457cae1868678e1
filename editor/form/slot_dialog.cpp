#include "editor/form/slot_dialog.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/text_encoding.h"
#include "editor/form/dialog_look.h"
#include "editor/form/slot_rows.h"
#include "datafiles/file_system.h"
#include "datafiles/file_watch.h"
#include "datafiles/slot_list.h"

namespace editor {
namespace {

// "「Data007.dat」（ゲーム内の日付 03年05月14日）を今のデータで上書きしますか？": the slot and
// what it holds now, as the game's load screen names them ("（空き）" for a slot without a date).
std::string SaveQuestion(const datafiles::SlotRow& row) {
  const std::string holds = row.gameDateSjis.empty() ? base::SjisFromUtf8("空き")
                                                     : base::SjisFromUtf8("ゲーム内の日付 ") + row.gameDateSjis;
  return base::SjisFromUtf8("「") + base::SjisFromPath(row.fileName) + base::SjisFromUtf8("」（") + holds +
         base::SjisFromUtf8("）を今のデータで上書きしますか？");
}

base::PathString WithSeparator(base::PathString folder) {
  if (!folder.empty() && !base::IsPathSeparator(folder.back())) folder.push_back(base::kPathSeparator);
  return folder;
}

}  // namespace

TSlotDialog::TSlotDialog(ui::TApplication& application, base::PathString folder, SlotDialogHost host)
    : ui::TForm(application, "SlotDialog"), folder_(std::move(folder)), host_(std::move(host)) {
  StyleAsDialog(*this, "スロットから開く", 600, 376);
  const ui::TFont font = DialogFont();

  FolderLabel.SetId(kSlotFolderLabelId);
  FolderLabel.SetAutoSize(false);
  FolderLabel.SetBounds(8, 8, 576, 16);
  FolderLabel.SetFont(font);

  List.SetId(kSlotListId);
  List.SetBounds(8, 28, 576, 250);
  List.SetFont(font);
  List.SetTabOrder(0);
  List.SetAccessibleName(base::SjisFromUtf8("セーブの一覧"));
  List.SetColumns(SlotColumns());

  NoticeLabel.SetId(kSlotNoticeLabelId);
  NoticeLabel.SetAutoSize(false);
  NoticeLabel.SetBounds(8, 284, 576, 16);
  NoticeLabel.SetFont(font);
  NoticeLabel.SetVisible(false);

  // The buttons along the bottom, left to right in tab order after the list.
  PlaceButtonRow({{&OpenButton, kSlotOpenButtonId, "開く(&O)", 8, 88, true},
                  {&SaveButton, kSlotSaveButtonId, "この枠に保存(&S)", 104, 120},
                  {&FolderButton, kSlotFolderButtonId, "フォルダを選ぶ(&F)...", 232, 120},
                  {&CloseButton, ui::kIdCancel, "閉じる", 496, 88}},
                 308, 1);
  OpenButton.SetEnabled(false);  // until a slot is chosen
  SaveButton.SetEnabled(false);
  CloseButton.SetModalResult(ui::kIdCancel);
  FolderDialog.SetTitle(base::SjisFromUtf8("セーブデータのフォルダを選んでください"));

  using std::placeholders::_1;
  OnShow = std::bind(&TSlotDialog::FormShow, this, _1);
  List.OnSelectItem = std::bind(&TSlotDialog::ListSelectItem, this, _1);
  OpenButton.OnClick = std::bind(&TSlotDialog::OpenButtonClick, this, _1);
  // A double-clicked slot, or Enter on it, opens as 開く opens it, where 開く could be pressed.
  List.OnDblClick = [this](ui::TObject*) {
    if (OpenButton.Enabled()) OpenButtonClick(&OpenButton);
  };
  List.OnActivate = List.OnDblClick;
  SaveButton.OnClick = std::bind(&TSlotDialog::SaveButtonClick, this, _1);
  FolderButton.OnClick = std::bind(&TSlotDialog::FolderButtonClick, this, _1);
  FollowTimer.OnTimer = std::bind(&TSlotDialog::FollowTimerTimer, this, _1);
  FollowTimer.SetEnabled(true);
}

void TSlotDialog::FormShow(ui::TObject*) { Refresh(); }

base::PathString TSlotDialog::PathOf(const datafiles::SlotRow& row) const {
  return datafiles::fs::Join(folder_, row.fileName);
}

void TSlotDialog::Refresh(const base::PathString& select) {
  const FocusKeeper keeper(*this);
  overview_ = datafiles::ReadSlotOverview(folder_);
  Watch();
  FolderLabel.SetCaption(base::SjisFromUtf8("フォルダ: ") + base::SjisFromPath(folder_));
  const std::string notice = SlotNotice(overview_);
  if (!notice.empty()) NoticeLabel.SetCaption(notice);
  NoticeLabel.SetVisible(!notice.empty());

  std::vector<ui::TListView::Row> rows;
  rows.reserve(overview_.rows.size());
  for (const datafiles::SlotRow& row : overview_.rows) {
    rows.push_back(SlotRowTexts(row));
  }
  List.SetRows(std::move(rows));

  // The slot just saved, else the open save's, else the one the game saved last.
  int index = -1;
  for (size_t i = 0; index < 0 && !select.empty() && i < overview_.rows.size(); ++i) {
    if (PathOf(overview_.rows[i]) == select) index = static_cast<int>(i);
  }
  // The open save's row is found by what the file is, not how the two paths are spelled.
  for (size_t i = 0; index < 0 && host_.holds && i < overview_.rows.size(); ++i) {
    if (host_.holds(PathOf(overview_.rows[i]))) index = static_cast<int>(i);
  }
  if (index < 0) index = datafiles::MostRecentlySavedRow(overview_);
  List.SetItemIndex(index);
  ListSelectItem(&List);
}

const datafiles::SlotRow* TSlotDialog::Selected() const {
  const int row = List.ItemIndex();
  if (row < 0 || row >= static_cast<int>(overview_.rows.size())) return nullptr;
  return &overview_.rows[size_t(row)];
}

void TSlotDialog::ListSelectItem(ui::TObject*) {
  const datafiles::SlotRow* row = Selected();
  const bool exists = row != nullptr && row->state != datafiles::SlotState::Missing;
  OpenButton.SetEnabled(exists);
  const bool held = host_.heldFile && !host_.heldFile().empty();
  SaveButton.SetEnabled(exists && held);
}

void TSlotDialog::OpenButtonClick(ui::TObject*) {
  const datafiles::SlotRow* row = Selected();
  if (row == nullptr || !host_.open) return;
  if (host_.open(PathOf(*row))) SetModalResult(ui::kIdOk);
}

void TSlotDialog::SaveButtonClick(ui::TObject*) {
  const datafiles::SlotRow* row = Selected();
  if (row == nullptr || !host_.saveTo) return;
  const base::PathString path = PathOf(*row);
  ui::TApplication& app = Application();
  // A warning the person must answer with Yes: Enter means No.
  if (app.MessageBox(SaveQuestion(*row), app.Title(),
                     ui::kMbYesNo | ui::kMbIconExclamation | ui::kMbDefButton2) != ui::kIdYes)
    return;
  // The list shows the slot's new line whatever the save's end (a failed slot line throws).
  try {
    host_.saveTo(path);
  } catch (...) {
    Refresh(path);
    throw;
  }
  Refresh(path);
}

void TSlotDialog::Watch() {
  watches_.clear();
  missing_.clear();
  // A slot list is a few KiB, a save too; what is larger is only seen to change.
  constexpr uint64_t kReadAtMost = 1024 * 1024;
  watches_.emplace_back(datafiles::SlotListPath(folder_), kReadAtMost);
  for (const datafiles::SlotRow& row : overview_.rows) watches_.emplace_back(PathOf(row), kReadAtMost);
  for (const datafiles::FileWatch& watch : watches_) missing_.push_back(!datafiles::fs::StampOf(watch.Path()));
}

bool TSlotDialog::SomethingUnread() const {
  if (overview_.listState == datafiles::SlotListState::Unreadable) return true;
  for (const datafiles::SlotRow& row : overview_.rows)
    if (row.state == datafiles::SlotState::Unreadable) return true;
  return false;
}

void TSlotDialog::FollowTimerTimer(ui::TObject*) {
  // Read again once a change has held still: a write may still be going on.
  bool again = false;
  for (size_t i = 0; i < watches_.size(); ++i) {
    const datafiles::FileChange change = watches_[i].Look();
    const bool missing = change.kind == datafiles::FileChange::Kind::Missing;
    // A file that went is read at once; one that came, once it held still.
    if (change.kind == datafiles::FileChange::Kind::Settled || (missing && !missing_[i])) again = true;
    missing_[i] = missing;
  }
  // What could not be read is tried again at every look, not only once some file changes.
  if (!again && SomethingUnread()) {
    const datafiles::SlotOverview now = datafiles::ReadSlotOverview(folder_);
    again = now.listState != overview_.listState || now.rows.size() != overview_.rows.size();
    for (size_t i = 0; !again && i < now.rows.size(); ++i) again = now.rows[i].state != overview_.rows[i].state;
  }
  if (!again) return;
  const datafiles::SlotRow* row = Selected();
  Refresh(row != nullptr ? PathOf(*row) : base::PathString());
}

void TSlotDialog::FolderButtonClick(ui::TObject*) {
  FolderDialog.SetInitialDir(folder_);
  if (!FolderDialog.Execute()) return;
  folder_ = WithSeparator(FolderDialog.Folder());
  if (host_.folderChosen) host_.folderChosen(folder_);
  Refresh();
}

}  // namespace editor
