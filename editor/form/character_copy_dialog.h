#pragma once
// Bringing a character from another save: the saves of a folder as the slot dialog lists
// them (or one chosen elsewhere), the ten characters of the chosen save, which of them to
// bring (or all ten, each to itself) into which character of the save the window holds, and
// a preview of what changes. Shown modally by the main window's
// "別のセーブからキャラクターを持ってくる(&B)...".
//
// The dialog only reads the other save (shared, so that the game may write or rename it
// meanwhile). The copy itself is the main window's: one step of its undo history, written by
// 上書き保存 as any edit.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/paths.h"
#include "datafiles/save_changes.h"
#include "datafiles/save_image.h"
#include "datafiles/slot_overview.h"
#include "editor/ui/controls.h"

namespace editor {

// The dialog's fixed control numbers (IDCANCEL is the platform's "Esc" button).
constexpr int kCopySaveListId = 1401;
constexpr int kCopyCharacterListId = 1402;
constexpr int kCopyTargetListId = 1403;
constexpr int kCopyOtherFileButtonId = 1404;
constexpr int kCopyFolderLabelId = 1405;
constexpr int kCopyPreviewListId = 1406;
constexpr int kCopyPreviewCountId = 1407;
constexpr int kCopyNoticeLabelId = 1408;
constexpr int kCopyButtonId = 1409;
constexpr int kCopyCharacterLabelId = 1410;
constexpr int kCopyTargetLabelId = 1411;

// The row of the character list that stands for all ten, each to itself.
constexpr int kCopyAllRow = datafiles::kCharacterCount;

// What the dialog needs of the main window.
struct CharacterCopyHost {
  // The save the window holds, and its values as 上書き保存 would write them now.
  base::PathString heldFile;
  datafiles::SaveImage held;
  // True when `path` names that save however it is spelled (the window's own answer); without
  // it, the spelling of `heldFile` alone.
  std::function<bool(const base::PathString&)> holds;
  // The character the window shows (0-9).
  int shownCharacter = 0;
  // The window's values after the copy, as the window would hold them (the character it then
  // shows brought into range): `from` -1 for all ten, each to itself.
  std::function<datafiles::SaveImage(const datafiles::SaveImage& source, int from, int to)> preview;
  // Makes the copy: one step of the window's undo history.
  std::function<void(const datafiles::SaveImage& source, int from, int to)> copy;
};

class TCharacterCopyDialog : public ui::TForm {
 public:
  // `folder`: the folder whose saves are shown first (the window's current folder).
  TCharacterCopyDialog(ui::TApplication& application, base::PathString folder, CharacterCopyHost host);

  ui::TLabel FolderLabel{*this, "FolderLabel"};
  ui::TListView SaveList{*this, "SaveList"};
  ui::TButton OtherFileButton{*this, "OtherFileButton"};
  // Under the saves: why the folder's list was not read, or why the chosen save shows nothing.
  ui::TLabel NoticeLabel{*this, "NoticeLabel"};
  ui::TLabel CharacterLabel{*this, "CharacterLabel"};  // "持ってくるキャラクター"
  ui::TListView CharacterList{*this, "CharacterList"};
  ui::TLabel TargetLabel{*this, "TargetLabel"};  // "どのキャラクターに"
  ui::TListView TargetList{*this, "TargetList"};
  ui::TLabel PreviewCount{*this, "PreviewCount"};  // "N 件の変更" or "違いはありません"
  ui::TListView PreviewList{*this, "PreviewList"};
  ui::TButton CopyButton{*this, "CopyButton"};
  ui::TButton CloseButton{*this, "CloseButton"};  // キャンセル
  ui::TOpenDialog OpenDialog{*this, "OpenDialog"};

  const base::PathString& Folder() const { return folder_; }
  // The saves the list shows, row by row (a save chosen elsewhere last, when not among them).
  const std::vector<base::PathString>& Paths() const { return paths_; }
  // The chosen save's image, when it holds save data.
  const std::optional<datafiles::SaveImage>& Source() const { return source_; }
  // What a copy would change now, and what it would leave.
  const std::vector<datafiles::SaveChange>& PreviewChanges() const { return changes_; }

  void FormShow(ui::TObject* Sender);
  void SaveListSelectItem(ui::TObject* Sender);
  void CharacterListSelectItem(ui::TObject* Sender);
  void TargetListSelectItem(ui::TObject* Sender);
  void OtherFileButtonClick(ui::TObject* Sender);
  void CopyButtonClick(ui::TObject* Sender);

 private:
  // Reads the folder's saves again and selects the row of `select` (a full path), else the
  // held save's, else the one saved last. `extra`: a save chosen elsewhere, listed last when
  // the folder does not list it.
  void Refresh(const base::PathString& select, const std::optional<datafiles::SlotRow>& extra = std::nullopt);
  // Reads the selected save into the character list; says why when it cannot.
  void ReadSelectedSave();
  // `path` names the save the window holds.
  bool Holds(const base::PathString& path) const;
  void FillCharacterList();
  // The preview and the copy button for the choices now.
  void UpdatePreview();
  // The chosen characters: from -1 for all ten; nullopt while nothing can be copied.
  struct Choice {
    int from, to;
  };
  std::optional<Choice> Chosen() const;

  // True while the character list is refilled.
  bool filling_ = false;
  struct ScopedFlag {
    bool& flag;
    explicit ScopedFlag(bool& f) : flag(f) { flag = true; }
    ~ScopedFlag() { flag = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;
  };

  base::PathString folder_;
  CharacterCopyHost host_;
  datafiles::SlotOverview overview_;
  std::vector<base::PathString> paths_;
  std::optional<datafiles::SaveImage> source_;
  std::vector<datafiles::SaveChange> changes_;
};

}  // namespace editor
