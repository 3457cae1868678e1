#include "editor/form/restore_dialog.h"

#include "datafiles/guarded_write.h"

#include <functional>
#include <string>
#include <utility>

#include "base/text_encoding.h"
#include "editor/form/dialog_look.h"
#include "datafiles/file_system.h"
#include "datafiles/kept_save_summary.h"
#include "datafiles/restore_preview.h"
#include "datafiles/messages.h"

namespace editor {
namespace {

// What each command was, as the window's menu calls it.
const char* ActionTextUtf8(datafiles::RestoreAction action) {
  switch (action) {
    case datafiles::RestoreAction::SaveAs:
      return "名前を付けて保存";
    case datafiles::RestoreAction::Save:
      return "上書き保存";
    case datafiles::RestoreAction::CgOn:
      return "ＣＧ オールON";
    case datafiles::RestoreAction::CgOff:
      return "ＣＧ クリア";
    case datafiles::RestoreAction::Edit:
      return "編集 (fbedit)";
    case datafiles::RestoreAction::GameWrite:
      return "ゲームによる上書き";
    case datafiles::RestoreAction::CopyCharacter:
      return "キャラクターを持ってくる (fbedit)";
    case datafiles::RestoreAction::Restore:
      break;
  }
  return "復元";
}

// "2026-12-13T10:15:22+09:00" as "2026/12/13 10:15:22".
std::string WhenText(const std::string& created) {
  if (created.size() < 19) return created;
  std::string when = created.substr(0, 19);
  when[4] = when[7] = '/';
  when[10] = ' ';
  return when;
}

// Why a file did not come back, after its path.
std::string FailureText(datafiles::BackupFailure::Kind kind) {
  switch (kind) {
    case datafiles::BackupFailure::Kind::CopyDamaged:
      return base::SjisFromUtf8(" (バックアップのコピーがないか壊れています)");
    case datafiles::BackupFailure::Kind::ReadOnly:
      return base::SjisFromUtf8(" (読み取り専用のファイルです)");
    default:
      return " (" + datafiles::messages::CannotWriteFile() + ")";
  }
}

// A restore point's name "20261213-101522-123" as "2026/12/13 10:15:22": its local time.
std::string NameTimeText(const std::string& id) {
  if (id.size() < 15) return id;
  return id.substr(0, 4) + "/" + id.substr(4, 2) + "/" + id.substr(6, 2) + " " + id.substr(9, 2) + ":" +
         id.substr(11, 2) + ":" + id.substr(13, 2);
}

std::string FileList(const std::vector<base::PathString>& paths) {
  std::string text;
  for (const base::PathString& path : paths) text += "\n" + base::SjisFromPath(path);
  return text;
}

}  // namespace

TRestoreDialog::TRestoreDialog(ui::TApplication& application, datafiles::RestorePointStore store,
                               RestoreDialogHost host)
    : ui::TForm(application, "RestoreDialog"), store_(std::move(store)), host_(std::move(host)) {
  StyleAsDialog(*this, "バックアップから復元", 650, 480);
  const ui::TFont font = DialogFont();

  List.SetId(kRestoreListId);
  List.SetBounds(8, 8, 626, 200);
  List.SetFont(font);
  List.SetTabOrder(0);
  List.SetAccessibleName(base::SjisFromUtf8("復元ポイントの一覧"));
  List.SetColumns({{base::SjisFromUtf8("日時"), 128}, {base::SjisFromUtf8("内容"), 330}, {base::SjisFromUtf8("セーブ"), 148}});

  // What a restore of the chosen point would change, under the list.
  PreviewCount.SetId(kRestorePreviewCountId);
  PreviewCount.SetBounds(8, 216, 626, 13);
  PreviewCount.SetFont(font);
  PreviewList.SetId(kRestorePreviewListId);
  PreviewList.SetBounds(8, 234, 626, 178);
  PreviewList.SetFont(font);
  PreviewList.SetTabOrder(1);
  PreviewList.SetAccessibleName(base::SjisFromUtf8("復元で変わる内容"));
  // A slot list's time of saving ("2026/12/13  10:15:22 PM") is the widest text of 今 and 復元後.
  PreviewList.SetColumns({{base::SjisFromUtf8("ファイル"), 80},
                          {base::SjisFromUtf8("対象"), 80},
                          {base::SjisFromUtf8("項目"), 92},
                          {base::SjisFromUtf8("今"), 160},
                          {base::SjisFromUtf8("復元後"), 160}});

  // The buttons along the bottom, left to right in tab order after the lists.
  PlaceButtonRow({{&RestoreButton, kRestoreButtonId, "復元(&R)", 8, 88},
                  {&OpenFolderButton, kOpenBackupFolderButtonId, "バックアップフォルダを開く(&B)", 104, 176},
                  {&CloseButton, kCloseButtonId, "閉じる", 546, 88}},
                 420, 2);
  RestoreButton.SetEnabled(false);  // until a restore point is chosen
  CloseButton.SetModalResult(ui::kIdCancel);
  EmptyLabel.SetId(kRestoreEmptyLabelId);
  EmptyLabel.SetBounds(288, 426, 250, 13);
  EmptyLabel.SetFont(font);
  EmptyLabel.SetCaption(base::SjisFromUtf8("復元ポイントはありません"));
  EmptyLabel.SetVisible(false);

  using std::placeholders::_1;
  OnShow = std::bind(&TRestoreDialog::FormShow, this, _1);
  List.OnSelectItem = std::bind(&TRestoreDialog::ListSelectItem, this, _1);
  RestoreButton.OnClick = std::bind(&TRestoreDialog::RestoreButtonClick, this, _1);
  // Enter on a restore point asks as 復元 does.
  List.OnActivate = [this](ui::TObject*) {
    if (RestoreButton.Enabled()) RestoreButtonClick(&RestoreButton);
  };
  // The same on what the chosen point would change (its first row is selected, so that
  // Enter finds one as soon as the list has the focus).
  PreviewList.OnActivate = List.OnActivate;
  OpenFolderButton.OnClick = std::bind(&TRestoreDialog::OpenFolderButtonClick, this, _1);
}

void TRestoreDialog::FormShow(ui::TObject*) { Refresh(); }

void TRestoreDialog::Refresh() {
  const FocusKeeper keeper(*this);
  datafiles::RestorePointListing listing = store_.ListAll();
  points_ = std::move(listing.points);
  std::vector<ui::TListView::Row> rows;
  for (const datafiles::RestorePoint& point : points_) {
    std::string save;
    for (const datafiles::RestoreFile& file : point.files) {
      if (std::optional<datafiles::SavedGameSummary> s = datafiles::SummarizeCopy(store_, point, file)) {
        save = std::to_string(s->year) + base::SjisFromUtf8("年") + std::to_string(s->month) + base::SjisFromUtf8("月") +
               std::to_string(s->day) + base::SjisFromUtf8("日 ") + s->firstNameSjis;
        break;
      }
    }
    rows.push_back({WhenText(point.created), Describe(point), save});
  }
  // Points this version cannot read (a newer version's, or edited by hand) are shown, last,
  // so that the folder's content is explained; they are kept as they are and not offered.
  for (const std::string& id : listing.unreadable)
    rows.push_back({NameTimeText(id), base::SjisFromUtf8("読み込めないバックアップ（復元できません）"), ""});
  EmptyLabel.SetVisible(rows.empty());
  List.SetRows(std::move(rows));
  List.SetItemIndex(points_.empty() ? -1 : 0);
  ListSelectItem(&List);
}

std::string TRestoreDialog::Describe(const datafiles::RestorePoint& point) const {
  std::string text = base::SjisFromUtf8(ActionTextUtf8(point.action));
  for (size_t i = 0; i < point.files.size(); ++i) {
    text += i == 0 ? " " : ", ";
    text += base::SjisFromPath(base::FileNamePart(point.files[i].path));
  }
  return text;
}

void TRestoreDialog::ListSelectItem(ui::TObject*) {
  RestoreButton.SetEnabled(List.ItemIndex() >= 0 && List.ItemIndex() < static_cast<int>(points_.size()));
  ShowPreview();
}

void TRestoreDialog::ShowPreview() {
  const int row = List.ItemIndex();
  std::vector<ui::TListView::Row> rows;
  std::string count;
  if (row >= static_cast<int>(points_.size())) {
    // Listed after the points: one whose manifest this version cannot read.
    count = base::SjisFromUtf8("この版では読めないバックアップなので、復元したときの違いを表示できません");
  } else if (row >= 0) {
    const std::vector<datafiles::KeptFileComparison> comparisons =
        datafiles::CompareWithFilesNow(store_, points_[size_t(row)], datafiles::CompareFrom::Now);
    for (datafiles::ComparisonRow& r : datafiles::ComparisonRows(comparisons, datafiles::CompareFrom::Now))
      rows.push_back({std::move(r.file), std::move(r.target), std::move(r.item), std::move(r.before), std::move(r.after)});
    count = rows.empty() ? base::SjisFromUtf8("違いはありません")
                         : std::to_string(rows.size()) + base::SjisFromUtf8(" 件の違い");
  }
  const bool none = rows.empty();
  PreviewList.SetRows(std::move(rows));
  PreviewList.SetItemIndex(none ? -1 : 0);
  PreviewCount.SetCaption(count);
}

void TRestoreDialog::RestoreButtonClick(ui::TObject*) {
  const int row = List.ItemIndex();
  if (row < 0 || row >= static_cast<int>(points_.size())) return;
  const datafiles::RestorePoint point = points_[size_t(row)];
  std::vector<base::PathString> paths;
  for (const datafiles::RestoreFile& file : point.files) paths.push_back(file.path);

  ui::TApplication& app = Application();
  // Compared again: the game may have written meanwhile. Files just like the point's copies
  // are not written at all.
  if (datafiles::NothingDiffers(datafiles::CompareWithFilesNow(store_, point, datafiles::CompareFrom::Now))) {
    ShowPreview();
    app.MessageBox(base::SjisFromUtf8("ファイルは今もこのバックアップと同じです。復元しても何も変わりません。"),
                   app.Title(), ui::kMbOk | ui::kMbIconInformation);
    return;
  }
  const std::string question =
      base::SjisFromUtf8("次のファイルをバックアップの内容に戻しますか？\n") + FileList(paths);
  if (app.MessageBox(question, app.Title(), ui::kMbYesNo | ui::kMbIconQuestion | ui::kMbDefButton2) != ui::kIdYes)
    return;
  // From here to the write-back no restore point this restore makes (the save of unsaved
  // changes first, then its own) may prune the chosen one, or each other, in a full store.
  const datafiles::RestorePointCommand command({point.id});
  if (host_.beforeRestore && !host_.beforeRestore(paths)) return;
  // The point this restore makes and the write-back happen under the writers' lock: no
  // other copy of the program prunes the chosen point or writes these files meanwhile.
  const datafiles::GuardedRestoreOutcome guarded =
      datafiles::RestoreGuarded(store_, point, true, [this](const datafiles::BackupFailure& failure) {
        return host_.writeWithoutRestorePoint && host_.writeWithoutRestorePoint(failure);
      });
  if (guarded.status == datafiles::GuardedRestoreOutcome::Status::Busy) {
    if (host_.writerBusy) host_.writerBusy();
    return;
  }
  // The question named the lock or the restore point that could not be had; the answer was no.
  if (guarded.status == datafiles::GuardedRestoreOutcome::Status::NoRestorePoint ||
      guarded.status == datafiles::GuardedRestoreOutcome::Status::LockFailed)
    return;
  if (guarded.status == datafiles::GuardedRestoreOutcome::Status::PointGone) {
    Refresh();
    app.MessageBox(base::SjisFromUtf8("このバックアップは、ほかの FB_EDIT によってすでに削除されています。"),
                   datafiles::messages::ErrorTitle(), ui::kMbIconExclamation);
    return;
  }
  const datafiles::RestorePointStore::WriteBackOutcome& outcome = guarded.writeBack;
  Refresh();
  if (host_.afterRestore && !outcome.restored.empty()) host_.afterRestore(outcome.restored);
  if (outcome.failed.empty()) {
    app.MessageBox(base::SjisFromUtf8("次のファイルを元に戻しました。\n") + FileList(outcome.restored),
                   datafiles::messages::NoticeTitle(), ui::kMbOk);
    return;
  }
  std::string text = outcome.restored.empty() ? base::SjisFromUtf8("ファイルを元に戻せませんでした。\n")
                                              : base::SjisFromUtf8("一部のファイルだけを元に戻しました。\n");
  if (!outcome.restored.empty()) text += base::SjisFromUtf8("\n元に戻したファイル:") + FileList(outcome.restored) + "\n";
  text += base::SjisFromUtf8("\n元に戻せなかったファイル:");
  for (const datafiles::BackupFailure& failure : outcome.failed) {
    text += "\n" + base::SjisFromPath(failure.path) +
            FailureText(failure.kind);
  }
  app.MessageBox(text, datafiles::messages::ErrorTitle(), ui::kMbIconExclamation);
}

void TRestoreDialog::OpenFolderButtonClick(ui::TObject*) {
  datafiles::fs::MakeFolders(store_.Root());
  ui::Backend* backend = Application().GetBackend();
  if (backend == nullptr || !backend->OpenFolder(store_.Root())) {
    Application().MessageBox(base::SjisFromUtf8("フォルダを開けません\n") + base::SjisFromPath(store_.Root()),
                             datafiles::messages::ErrorTitle(), ui::kMbIconExclamation);
  }
}

}  // namespace editor
