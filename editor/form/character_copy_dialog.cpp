/*
 * Runs a modal dialog that lists the saves of a folder, reads the chosen one, and previews what
 * bringing one of its characters (or all of them) into the window's held save would change.
 * Control runs FormShow → Refresh → ReadSelectedSave → FillCharacterList → UpdatePreview, and each
 * later selection re-enters that chain at its own step. `paths_` holds the file of each SaveList
 * row by index, `source_` the image read from the chosen row, and `changes_` the preview that
 * CopyButtonClick checks. The copy itself goes through `host_.copy`, after which the dialog closes
 * with OK.
 */
#include "editor/form/character_copy_dialog.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/text_encoding.h"
#include "datafiles/character_copy.h"
#include "datafiles/character_fields.h"
#include "datafiles/edit_rules.h"
#include "datafiles/file_system.h"
#include "datafiles/messages.h"
#include "editor/form/dialog_look.h"
#include "editor/form/slot_rows.h"

namespace editor {
namespace {

using datafiles::EditKey;

// Captions here are written in UTF-8 and turned into Shift JIS, the encoding every caption and
// cell in this dialog is set in.
std::string Sjis(const char* utf8) { return base::SjisFromUtf8(utf8); }

// A value of the character as its box would show it, "―" where it has none.
std::string ValueText(const datafiles::SaveImage& image, int character, EditKey key) {
  // A character without the value gets a dash rather than a number.
  if (!datafiles::CharacterHas(character, key)) return Sjis("―");
  const int32_t value = datafiles::ShownEditValue(image, character, key);
  // Only the item key holds an index into the item list; every other value is printed as a number.
  if (key != EditKey::item) return std::to_string(value);
  // A negative index means no item, so -1 shows "（なし）".
  return value >= 0 ? datafiles::ItemNames()[size_t(value)] : Sjis("（なし）");
}

// A row of the character list: name, ＨＰ／最大ＨＰ, the seven stats, item.
ui::TListView::Row CharacterRow(const datafiles::SaveImage& image, int character) {
  // The second cell joins two values, so HP 40 and maximum 95 give "40／95"; a character with
  // neither gives "―／―".
  ui::TListView::Row row{datafiles::CharacterName(image, character),
                         ValueText(image, character, EditKey::hp) + Sjis("／") +
                             ValueText(image, character, EditKey::maxHp)};
  // Same order as the columns the constructor builds, so each row has ten cells.
  for (EditKey key : {EditKey::combat, EditKey::intellect, EditKey::negotiation, EditKey::loyalty, EditKey::troops,
                      EditKey::affection, EditKey::speed, EditKey::item})
    row.push_back(ValueText(image, character, key));
  return row;
}

// A line of the preview: what changes, as the list of changes words it ("戦闘力 40 → 95").
std::string ChangeText(const datafiles::SaveChange& change) {
  return change.label + " " + change.oldText + Sjis(" → ") + change.newText +
         (change.broughtIntoRange ? Sjis("（補正）") : std::string());
}

// A line of the preview: what is not copied, and why ("好感度: ユキノにはありません").
std::string SkippedText(const datafiles::SkippedValue& skipped, const datafiles::SaveImage& source,
                        const datafiles::SaveImage& target) {
  const std::string label = datafiles::EditLabel(skipped.key);
  switch (skipped.why) {
    case datafiles::CopySkip::TargetLacks:
      // The target image is the one that names the character lacking the value.
      return label + Sjis(": ") + datafiles::CharacterName(target, skipped.to) + Sjis("にはありません");
    case datafiles::CopySkip::SourceLacks:
      return label + Sjis(": ") + datafiles::CharacterName(source, skipped.from) + Sjis("にはありません");
    case datafiles::CopySkip::NotInItemList:
      // Falls out of the switch to the item message below.
      break;
  }
  // `itemIndex` indexes the item list and names the item the target cannot hold.
  return label + Sjis(": ") + datafiles::CharacterName(target, skipped.to) + Sjis("は") +
         datafiles::ItemNames()[size_t(skipped.itemIndex)] + Sjis("を持てません");
}

base::PathString FolderOf(const base::PathString& path) {
  // A path with no separator gives an empty folder.
  const std::optional<base::SplitPath> parts = base::SplitAtLastSeparator(path);
  return parts ? parts->folder : base::PathString();
}

}  // namespace

TCharacterCopyDialog::TCharacterCopyDialog(ui::TApplication& application, base::PathString folder,
                                           CharacterCopyHost host)
    : ui::TForm(application, "CharacterCopyDialog"), folder_(std::move(folder)), host_(std::move(host)) {
  // At most 490 pixels high at 96 DPI: at 150% it still fits a screen 768 pixels high (the
  // lists scroll; the keyboard reaches every row).
  StyleAsDialog(*this, "別のセーブからキャラクターを持ってくる", 676, 490);
  const ui::TFont font = DialogFont();
  const auto place = [&](ui::TControl& control, int id, int left, int top, int width, int height) {
    control.SetId(id);
    control.SetBounds(left, top, width, height);
    control.SetFont(font);
  };
  const auto label = [&](ui::TLabel& l, int id, const char* captionUtf8, int left, int top, int width,
                         ui::TControl* names) {
    // Every label is 16 pixels high; the focus control lets its caption lead to the list it names,
    // and labels with nothing to name pass nullptr.
    place(l, id, left, top, width, 16);
    l.SetAutoSize(false);
    l.SetCaption(Sjis(captionUtf8));
    l.SetFocusControl(names);
  };

  // FolderLabel and NoticeLabel start blank; Refresh and ReadSelectedSave write them.
  label(FolderLabel, kCopyFolderLabelId, "", 8, 8, 644, nullptr);
  place(SaveList, kCopySaveListId, 8, 28, 540, 88);
  SaveList.SetTabOrder(0);
  SaveList.SetAccessibleName(Sjis("セーブの一覧"));
  SaveList.SetColumns(SlotColumns());
  PlaceButtonRow({{&OtherFileButton, kCopyOtherFileButtonId, "ほかのフォルダ(&F)...", 556, 104}}, 28, 1);
  label(NoticeLabel, kCopyNoticeLabelId, "", 8, 118, 644, nullptr);
  NoticeLabel.SetVisible(false);

  label(CharacterLabel, kCopyCharacterLabelId, "持ってくるキャラクター", 8, 136, 644, &CharacterList);
  place(CharacterList, kCopyCharacterListId, 8, 152, 644, 144);
  CharacterList.SetTabOrder(2);
  CharacterList.SetAccessibleName(Sjis("持ってくるキャラクター"));
  std::vector<ui::TListView::Column> columns{{Sjis("名前"), 100}, {Sjis("ＨＰ／最大ＨＰ"), 88}};
  for (EditKey key : {EditKey::combat, EditKey::intellect, EditKey::negotiation, EditKey::loyalty, EditKey::troops,
                      EditKey::affection, EditKey::speed})
    columns.push_back({datafiles::EditLabel(key), 48, true});
  columns.push_back({datafiles::EditLabel(EditKey::item), 112});
  CharacterList.SetColumns(std::move(columns));

  label(TargetLabel, kCopyTargetLabelId, "どのキャラクターに", 8, 300, 150, &TargetList);
  place(TargetList, kCopyTargetListId, 8, 316, 150, 100);
  TargetList.SetTabOrder(3);
  TargetList.SetAccessibleName(Sjis("どのキャラクターに"));
  TargetList.SetColumns({{Sjis("名前"), 126}});
  std::vector<ui::TListView::Row> targets;
  // One row per character in order, so a TargetList row index is the character number that Chosen
  // passes on.
  for (int k = 0; k < datafiles::kCharacterCount; ++k) targets.push_back({datafiles::CharacterName(host_.held, k)});
  TargetList.SetRows(std::move(targets));
  TargetList.SetItemIndex(host_.shownCharacter);  // before its event is bound: nothing to preview yet

  label(PreviewCount, kCopyPreviewCountId, "", 166, 300, 486, &PreviewList);
  place(PreviewList, kCopyPreviewListId, 166, 316, 486, 100);
  PreviewList.SetTabOrder(4);
  PreviewList.SetAccessibleName(Sjis("変わること"));
  PreviewList.SetColumns({{Sjis("対象"), 100}, {Sjis("変わること"), 362}});

  PlaceButtonRow({{&CopyButton, kCopyButtonId, "持ってくる(&C)", 468, 96, true},
                  {&CloseButton, ui::kIdCancel, "キャンセル", 572, 80}},
                 422, 5);
  CloseButton.SetModalResult(ui::kIdCancel);
  CopyButton.SetEnabled(false);  // until a save is read
  // The other-file dialog shows only files matching Data*.dat.
  OpenDialog.SetFilter(Sjis("セーブデータ|Data*.dat"));

  using std::placeholders::_1;
  // Handlers are bound only after every list is filled and selected, so the set-up above runs none
  // of them.
  OnShow = std::bind(&TCharacterCopyDialog::FormShow, this, _1);
  SaveList.OnSelectItem = std::bind(&TCharacterCopyDialog::SaveListSelectItem, this, _1);
  CharacterList.OnSelectItem = std::bind(&TCharacterCopyDialog::CharacterListSelectItem, this, _1);
  TargetList.OnSelectItem = std::bind(&TCharacterCopyDialog::TargetListSelectItem, this, _1);
  OtherFileButton.OnClick = std::bind(&TCharacterCopyDialog::OtherFileButtonClick, this, _1);
  CopyButton.OnClick = std::bind(&TCharacterCopyDialog::CopyButtonClick, this, _1);
}

// An empty `select` falls back to the held save, else the one saved last.
void TCharacterCopyDialog::FormShow(ui::TObject*) { Refresh({}); }

void TCharacterCopyDialog::Refresh(const base::PathString& select, const std::optional<datafiles::SlotRow>& extra) {
  const FocusKeeper keeper(*this);
  // The folder is read again on every call, so the list shows its files as they are now.
  overview_ = datafiles::ReadSlotOverview(folder_);
  FolderLabel.SetCaption(Sjis("フォルダ: ") + base::SjisFromPath(folder_));
  // `paths_` is rebuilt in step with the rows, so `paths_[i]` is the file of row i.
  paths_.clear();
  std::vector<ui::TListView::Row> rows;
  for (const datafiles::SlotRow& row : overview_.rows) {
    paths_.push_back(datafiles::fs::Join(folder_, row.fileName));
    rows.push_back(SlotRowTexts(row));
  }
  // The extra row is added only when the folder does not already list `select`, so a file is never
  // shown twice.
  if (extra && std::find(paths_.begin(), paths_.end(), select) == paths_.end()) {
    paths_.push_back(select);
    rows.push_back(SlotRowTexts(*extra));
  }
  SaveList.SetRows(std::move(rows));
  // The save chosen, else the held one, else the one the game saved last.
  int index = -1;
  for (size_t i = 0; index < 0 && !select.empty() && i < paths_.size(); ++i)
    if (paths_[i] == select) index = static_cast<int>(i);
  for (size_t i = 0; index < 0 && i < paths_.size(); ++i)
    if (Holds(paths_[i])) index = static_cast<int>(i);
  if (index < 0) index = datafiles::MostRecentlySavedRow(overview_);
  const int before = SaveList.ItemIndex();
  SaveList.SetItemIndex(index);
  // Selecting the row that is already selected raises no event, e.g. before 2 and index 2, so the
  // save is read here instead.
  if (index == before) ReadSelectedSave();  // no selection event
}

void TCharacterCopyDialog::SaveListSelectItem(ui::TObject*) { ReadSelectedSave(); }

bool TCharacterCopyDialog::Holds(const base::PathString& path) const {
  // With no held file nothing counts as held, even when the host gives `holds`.
  if (host_.heldFile.empty()) return false;
  return host_.holds ? host_.holds(path) : path == host_.heldFile;
}

void TCharacterCopyDialog::ReadSelectedSave() {
  const FocusKeeper keeper(*this);
  // Cleared first so that any failure below leaves no source, which makes Chosen give nullopt and
  // disables the copy button.
  source_.reset();
  const int row = SaveList.ItemIndex();
  // The folder's own notice stands unless the chosen file gives a reason of its own.
  std::string notice = SlotNotice(overview_);
  // No selection (-1) leaves the source empty.
  if (row >= 0 && row < static_cast<int>(paths_.size())) {
    const base::PathString& path = paths_[size_t(row)];
    if (Holds(path)) {
      source_ = host_.held;  // the window's values, unsaved changes included
    } else if (std::optional<datafiles::SaveImage> image = datafiles::ReadSaveImage(path); !image) {
      notice = datafiles::messages::CannotOpenFile();
    } else if (!datafiles::HasSaveData(*image)) {
      notice = datafiles::messages::NotSaveData();
    } else {
      source_ = std::move(*image);
    }
  }
  NoticeLabel.SetCaption(notice);
  NoticeLabel.SetVisible(!notice.empty());
  FillCharacterList();
}

void TCharacterCopyDialog::FillCharacterList() {
  // The row chosen before stays chosen; at first, the character the window shows.
  const int chosen = CharacterList.ItemIndex() >= 0 ? CharacterList.ItemIndex() : host_.shownCharacter;
  std::vector<ui::TListView::Row> rows;
  // Without a source the list is emptied, and the preview below clears too.
  if (source_) {
    for (int k = 0; k < datafiles::kCharacterCount; ++k) rows.push_back(CharacterRow(*source_, k));
    // The extra row lands at index kCharacterCount, which is kCopyAllRow.
    rows.push_back({Sjis("全員")});
  }
  {
    // The selection the new rows clear is no choice of the person's: one preview, below.
    const ScopedFlag filling(filling_);
    CharacterList.SetRows(std::move(rows));
  }
  // When SetRows left the earlier row still selected no event will come, so the preview is updated
  // directly.
  if (source_ && CharacterList.ItemIndex() != chosen)
    CharacterList.SetItemIndex(chosen);  // runs UpdatePreview
  else
    UpdatePreview();
}

void TCharacterCopyDialog::CharacterListSelectItem(ui::TObject*) {
  // Events raised while the rows are replaced are ignored; FillCharacterList makes its one preview
  // itself.
  if (filling_) return;
  // All ten go each to itself: no target to choose.
  TargetList.SetEnabled(CharacterList.ItemIndex() != kCopyAllRow);
  UpdatePreview();
}

void TCharacterCopyDialog::TargetListSelectItem(ui::TObject*) { UpdatePreview(); }

std::optional<TCharacterCopyDialog::Choice> TCharacterCopyDialog::Chosen() const {
  const int from = CharacterList.ItemIndex();
  // No source, no selection, or a row past "全員" gives nothing to copy.
  if (!source_ || from < 0 || from > kCopyAllRow) return std::nullopt;
  // For "全員" the target list is not consulted.
  if (from == kCopyAllRow) return Choice{-1, -1};
  const int to = TargetList.ItemIndex();
  // A target must be selected too; until then the copy button stays disabled.
  if (to < 0 || to >= datafiles::kCharacterCount) return std::nullopt;
  return Choice{from, to};
}

void TCharacterCopyDialog::UpdatePreview() {
  const FocusKeeper keeper(*this);
  changes_.clear();
  std::vector<ui::TListView::Row> rows;
  const std::optional<Choice> choice = Chosen();
  if (choice) {
    // The host's picture of the held save after the copy is compared with the held save as it is
    // now.
    const datafiles::SaveImage after = host_.preview(*source_, choice->from, choice->to);
    changes_ = datafiles::ListSaveChanges(host_.held, after);
    for (const datafiles::SaveChange& change : changes_) rows.push_back({change.targetName, ChangeText(change)});
    // The copy is repeated on a throwaway copy of the held save only to learn what it would leave
    // out.
    datafiles::SaveImage scratch = host_.held;
    const std::vector<datafiles::SkippedValue> skipped =
        choice->from < 0 ? datafiles::CopyAllCharacters(*source_, scratch)
                         : datafiles::CopyCharacter(*source_, choice->from, scratch, choice->to);
    for (const datafiles::SkippedValue& s : skipped)
      rows.push_back({datafiles::CharacterName(host_.held, s.to), SkippedText(s, *source_, host_.held)});
  }
  PreviewList.SetRows(std::move(rows));
  // No caption at all while nothing can be copied.
  PreviewCount.SetCaption(!choice ? std::string()
                          : changes_.empty() ? Sjis("違いはありません")
                                             : std::to_string(changes_.size()) + Sjis(" 件の変更"));
  // With nothing to change the button says so, and pressing it does nothing.
  CopyButton.SetCaption(choice && changes_.empty() ? Sjis("違いはありません") : Sjis("持ってくる(&C)"));
  // Enabled even with no changes; CopyButtonClick then returns without copying.
  CopyButton.SetEnabled(choice.has_value());
}

void TCharacterCopyDialog::OtherFileButtonClick(ui::TObject*) {
  OpenDialog.SetInitialDir(folder_);
  if (!OpenDialog.Execute()) return;
  // Made absolute before it is matched against the list's paths.
  const base::PathString path = base::AbsolutePath(OpenDialog.FileName());
  // Refused as Open refuses it; the dialog stays as it was.
  ui::TApplication& app = Application();
  const std::optional<datafiles::SaveImage> image = datafiles::ReadSaveImage(path);
  // A refused file leaves the folder and every list as they were.
  if (!image || !datafiles::HasSaveData(*image)) {
    app.MessageBox(!image ? datafiles::messages::CannotOpenFile() : datafiles::messages::NotSaveData(),
                   datafiles::messages::ErrorTitle(), ui::kMbIconExclamation);
    return;
  }
  // The dialog moves to the chosen file's folder, so Refresh lists that folder's saves.
  folder_ = FolderOf(path);
  // A row built from the image itself, listed only when the folder's list lacks the file: first
  // character's name and the funds.
  datafiles::SlotRow row;
  const std::optional<base::SplitPath> parts = base::SplitAtLastSeparator(path);
  row.fileName = parts ? parts->fileName : path;
  row.state = datafiles::SlotState::Data;
  row.firstNameSjis = datafiles::CharacterName(*image, 0);
  row.funds = datafiles::ReadEditValue(*image, datafiles::kWorldTarget, EditKey::funds);
  Refresh(path, row);
}

void TCharacterCopyDialog::CopyButtonClick(ui::TObject*) {
  const std::optional<Choice> choice = Chosen();
  // A choice with no changes, or a host without a copy callback, does nothing.
  if (!choice || changes_.empty() || !host_.copy) return;
  host_.copy(*source_, choice->from, choice->to);
  // Closes the modal dialog with OK once the host has made the copy.
  SetModalResult(ui::kIdOk);
}

}  // namespace editor
