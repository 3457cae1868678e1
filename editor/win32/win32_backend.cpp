#include "editor/win32/win32_backend.h"

#include "editor/win32/native_dialogs.h"

namespace editor::win32 {

Win32Backend::Win32Backend(ui::TApplication& application, HINSTANCE instance)
    : application_(application), instance_(instance) {
  application_.SetBackend(this);
  face_brush_ = GetSysColorBrush(COLOR_BTNFACE);
}

Win32Backend::~Win32Backend() {
  DestroyWindows();
  if (application_.GetBackend() == this) application_.SetBackend(nullptr);
}

void Win32Backend::RunMessageLoop() {
  MSG message;
  while (!application_.Terminated()) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    // The dialog manager gives the Tab key its meaning among the controls.
    if (main_ != nullptr && IsDialogMessageW(main_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// --- Modal things: they run inside the command that shows them ----------------------------

bool Win32Backend::RunFileDialog(ui::TFileDialog& dialog) {
  return editor::win32::RunFileDialog(main_, dialog);
}

int Win32Backend::MessageBox(const std::string& text, const std::string& title, unsigned flags) {
  return ShowMessageBox(main_, text, title, flags);
}

}  // namespace editor::win32
