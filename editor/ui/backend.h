#pragma once
// The native side of the control layer: told when the model changes, and runs the modal
// things (file dialogs, message boxes).
//
// The model is the truth; a backend mirrors it. Rules that keep the two from echoing:
// - Changed() is called only when a value really changed, after the model holds the new
//   value, and before any event that the change raises runs.
// - A change the person made in a native control and that the backend reported through a
//   User... member (a typed text, a dragged size, a focus click) is not told back. Changes
//   that handlers make in answer are told like any program change.
// - A backend that writes to a native control in answer to Changed() and receives that
//   control's own notification of the write may ignore it or report it: the model sees an
//   equal value and does nothing.
#include <string>

#include "base/paths.h"
#include "editor/ui/component.h"

// <windows.h> turns MessageBox into MessageBoxW; the control layer's MessageBox members
// would then change names in some files only. A Win32 file that includes both must
// #undef MessageBox after <windows.h> and call ::MessageBoxW by its own name.
#ifdef MessageBox
#error "MessageBox is a macro here: #undef MessageBox after including <windows.h>"
#endif

namespace ui {

class TFileDialog;
class TFolderDialog;
class TForm;

// Message box flags and results (the values the platform uses).
constexpr unsigned kMbOk = 0x00;
constexpr unsigned kMbOkCancel = 0x01;
constexpr unsigned kMbYesNoCancel = 0x03;
constexpr unsigned kMbYesNo = 0x04;
constexpr unsigned kMbIconStop = 0x10;
constexpr unsigned kMbIconQuestion = 0x20;
constexpr unsigned kMbIconExclamation = 0x30;
constexpr unsigned kMbIconInformation = 0x40;
constexpr unsigned kMbDefButton2 = 0x100;  // the second button is the default (Enter)
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

class Backend {
 public:
  virtual ~Backend() = default;

  // `property` of `sender` changed (see component.h for who sends which). `index` is the
  // replaced entry for Property::Items, else -1.
  virtual void Changed(TObject& sender, Property property, int index) = 0;

  // Shows the dialog modally with its InitialDir, Filter, FileName and DefaultExt. On OK the
  // backend sets the dialog's FileName to the chosen path (TFileDialog::SetFileName) and
  // returns true; on cancel it changes nothing and returns false.
  virtual bool RunFileDialog(TFileDialog& dialog) = 0;
  // The same for the folder dialog (InitialDir, Title; on OK the backend sets Folder).
  virtual bool RunFolderDialog(TFolderDialog& dialog) = 0;

  // A modal message box owned by the application window; returns the button pressed
  // (kIdOk, ...). text and title are Shift-JIS.
  virtual int MessageBox(const std::string& text, const std::string& title, unsigned flags) = 0;

  // Shows `form` modally over the main form and returns once the form's ModalResult is not
  // 0 (the form tells Property::ModalResult); the person acts on its controls meanwhile
  // through their User... members.
  virtual void RunModal(TForm& form) = 0;

  // Opens a folder in the system's file browser. False when it cannot be shown.
  virtual bool OpenFolder(const base::PathString& folder) = 0;
  // Opens a document with the program the system has for its kind (a page in the browser).
  // False when it cannot be shown.
  virtual bool OpenDocument(const base::PathString& path) = 0;

  // Called again and again while a command waits for something outside the program (another
  // FB_EDIT's lock): keeps the windows painted and the program answering the system, and
  // drops what the person types or clicks meanwhile, so no other command starts. False once
  // the person has pressed Esc: the wait is to end. A backend without windows only waits.
  virtual bool KeepResponding() { return true; }
};

}  // namespace ui
