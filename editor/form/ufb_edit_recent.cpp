// The recently used saves in the file menu: the last kRecentFilesKept files opened or saved,
// newest first, each once; kept in the settings from one run to the next.
#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "base/paths.h"

#include "base/text_encoding.h"
#include "datafiles/file_system.h"
#include "datafiles/messages.h"
#include "editor/form/ufb_edit.h"

namespace editor {

void TForm1::LoadRecentFiles(std::vector<base::PathString> files) {
  recentFiles_.clear();
  for (base::PathString& path : files) {
    // Only absolute paths name the same file whatever the current folder; each once.
    if (!base::IsAbsolutePath(path) ||
        std::find(recentFiles_.begin(), recentFiles_.end(), path) != recentFiles_.end())
      continue;
    recentFiles_.push_back(std::move(path));
    if (recentFiles_.size() == kRecentFilesKept) break;
  }
  ShowRecentFiles();
}

void TForm1::AddRecentFile(const base::PathString& path) {
  recentFiles_.erase(std::remove(recentFiles_.begin(), recentFiles_.end(), path), recentFiles_.end());
  recentFiles_.insert(recentFiles_.begin(), path);
  if (recentFiles_.size() > kRecentFilesKept) recentFiles_.resize(kRecentFilesKept);
  ShowRecentFiles();
}

void TForm1::RemoveRecentFile(const base::PathString& path) {
  recentFiles_.erase(std::remove(recentFiles_.begin(), recentFiles_.end(), path), recentFiles_.end());
  ShowRecentFiles();
}

ui::TMenuItem& TForm1::RecentItem(size_t i) {
  const std::array<ui::TMenuItem*, kRecentFilesKept> items{&Recent1, &Recent2, &Recent3, &Recent4,
                                                           &Recent5, &Recent6, &Recent7, &Recent8};
  return *items.at(i);
}

void TForm1::ShowRecentFiles() {
  RecentSeparator.SetVisible(!recentFiles_.empty());
  for (size_t i = 0; i < kRecentFilesKept; ++i) {
    ui::TMenuItem& item = RecentItem(i);
    const bool shown = i < recentFiles_.size();
    if (shown) {
      // "&1 Data003.dat": the number is the access key; the hint names the whole path.
      const base::PathString& path = recentFiles_[i];
      item.SetCaption("&" + std::to_string(i + 1) + " " +
                      base::SjisFromPath(base::FileNamePart(path)));
      item.SetHint(base::SjisFromPath(path));
    }
    item.SetVisible(shown);
  }
}

void TForm1::RecentFileClick(ui::TObject* Sender) {
  size_t i = 0;
  while (i < kRecentFilesKept && &RecentItem(i) != Sender) ++i;
  if (i >= recentFiles_.size()) return;
  const base::PathString path = recentFiles_[i];
  if (!ConfirmDiscardChanges()) return;
  if (!datafiles::fs::FileExists(path)) {
    RemoveRecentFile(path);  // gone: it leaves the list
    ShowError(datafiles::messages::CannotOpenFile());
    return;
  }
  OpenChosenFile(path);
}

}  // namespace editor
