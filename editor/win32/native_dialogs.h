#pragma once
// The modal things: the standard Open and Save dialogs and the message box, owned by the
// program's window.
#include <windows.h>
#undef MessageBox

#include <exception>
#include <stdexcept>
#include <string>

#include "editor/ui/file_dialog.h"

namespace editor::win32 {

// A standard dialog or the folder picker could not be shown. The message is Shift-JIS text,
// shown as the program's other errors are.
class DialogError : public std::runtime_error {
 public:
  explicit DialogError(const std::string& messageSjis) : std::runtime_error(messageSjis) {}
};

// Shows `dialog` as the standard Open or Save dialog with its initial folder, filter
// ("description|pattern" pairs), file name and default extension. On OK sets the dialog's
// FileName to the chosen path and returns true; on cancel returns false and changes nothing.
// A dialog that cannot be shown throws DialogError.
bool RunFileDialog(HWND owner, ui::TFileDialog& dialog);

// Shows `dialog` as the shell's folder picker, opened at its InitialDir, with its Title. On OK
// sets the dialog's Folder and returns true; on cancel returns false. A picker that cannot be
// shown throws DialogError.
bool RunFolderDialog(HWND owner, ui::TFolderDialog& dialog);

// The double-NUL list the common dialogs take, from "description|pattern|..." (Shift-JIS).
std::wstring FilterList(const std::string& filter);

// The message of an error as Shift-JIS text: the program's own errors (the data layer's
// datafiles::AppError, DialogError) carry it already; other texts are ASCII or else in the
// system's code page.
std::string SjisErrorText(const std::exception& error);

// MessageBoxW with Shift-JIS texts; returns the button pressed.
int ShowMessageBox(HWND owner, const std::string& text, const std::string& title, unsigned flags);

}  // namespace editor::win32
