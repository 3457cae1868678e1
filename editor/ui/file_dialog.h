#pragma once
// The open and save file dialogs. The program sets InitialDir, Filter, FileName,
// DefaultExt and Title, then Execute() shows the dialog modally through the backend; on OK FileName is
// the chosen path. The folder dialog likewise: InitialDir and Title, then Folder on OK.
#include <string>

#include "base/paths.h"
#include "editor/ui/component.h"

namespace ui {

class TFileDialog : public Component {
 public:
  const base::PathString& InitialDir() const { return initial_dir_; }
  void SetInitialDir(const base::PathString& dir) { initial_dir_ = dir; }

  // Shift-JIS, "description|pattern" pairs separated by "|".
  const std::string& Filter() const { return filter_; }
  void SetFilter(const std::string& filter) { filter_ = filter; }

  const base::PathString& FileName() const { return file_name_; }
  void SetFileName(const base::PathString& name) { file_name_ = name; }

  // Shift-JIS, without the dot.
  const std::string& DefaultExt() const { return default_ext_; }
  void SetDefaultExt(const std::string& ext) { default_ext_ = ext; }

  // Shift-JIS: the dialog's title, which says what the chosen file is for; empty: the
  // system's own ("開く", "名前を付けて保存").
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }

  // True for the save dialog.
  bool IsSave() const { return Kind() == ComponentKind::SaveDialog; }

  // Shows the dialog; true when the person pressed OK (FileName then holds the chosen path),
  // false on cancel (nothing changed). Throws std::logic_error when no backend is attached.
  bool Execute();

 protected:
  TFileDialog(TForm& owner, std::string name, ComponentKind kind);

 private:
  base::PathString initial_dir_;
  std::string filter_;
  base::PathString file_name_;
  std::string default_ext_;
  std::string title_;
};

class TOpenDialog : public TFileDialog {
 public:
  TOpenDialog(TForm& owner, std::string name);
};

class TSaveDialog : public TFileDialog {
 public:
  TSaveDialog(TForm& owner, std::string name);
};

// The system's dialog for choosing a folder.
class TFolderDialog : public Component {
 public:
  TFolderDialog(TForm& owner, std::string name);

  // The folder selected when the dialog opens.
  const base::PathString& InitialDir() const { return initial_dir_; }
  void SetInitialDir(const base::PathString& dir) { initial_dir_ = dir; }
  // Shift-JIS: what the dialog asks for.
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }
  // The chosen folder (without a separator at its end unless it is a drive's root).
  const base::PathString& Folder() const { return folder_; }
  void SetFolder(const base::PathString& folder) { folder_ = folder; }

  // Shows the dialog; true when the person chose a folder (Folder then holds it), false on
  // cancel. Throws std::logic_error when no backend is attached.
  bool Execute();

 private:
  base::PathString initial_dir_;
  std::string title_;
  base::PathString folder_;
};

}  // namespace ui
