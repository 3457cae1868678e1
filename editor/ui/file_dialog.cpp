/*
 * Runs the file and folder dialogs: Execute asks the application for its backend and hands it the
 * dialog, and the backend's RunFileDialog or RunFolderDialog call shows it and gives the OK or
 * cancel answer.
 */
#include "editor/ui/file_dialog.h"

#include <stdexcept>

#include "editor/ui/application.h"

namespace ui {

// The kind passed here is what IsSave reads, so it alone tells an open dialog from a save dialog.
TFileDialog::TFileDialog(TForm& owner, std::string name, ComponentKind kind)
    : Component(&owner, std::move(name), kind) {}

bool TFileDialog::Execute() {
  Backend* backend = App().GetBackend();
  if (backend == nullptr) throw std::logic_error("file dialog shown with no backend attached");
  return backend->RunFileDialog(*this);
}

TOpenDialog::TOpenDialog(TForm& owner, std::string name)
    : TFileDialog(owner, std::move(name), ComponentKind::OpenDialog) {}

TSaveDialog::TSaveDialog(TForm& owner, std::string name)
    : TFileDialog(owner, std::move(name), ComponentKind::SaveDialog) {}

TFolderDialog::TFolderDialog(TForm& owner, std::string name)
    : Component(&owner, std::move(name), ComponentKind::FolderDialog) {}

bool TFolderDialog::Execute() {
  Backend* backend = App().GetBackend();
  if (backend == nullptr) throw std::logic_error("folder dialog shown with no backend attached");
  return backend->RunFolderDialog(*this);
}

}  // namespace ui
