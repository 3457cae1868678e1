// Forms shown modally: a dialog of the system's dialog class owned by the main window, with
// one native control per model control, and its own message loop, which runs until the form
// has its result. The main window takes no input meanwhile.
#include "editor/win32/win32_backend.h"

#include <commctrl.h>
#undef MessageBox

#include <exception>
#include <stdexcept>

#include "editor/win32/dpi.h"
#include "editor/win32/native_dialogs.h"
#include "editor/win32/native_text.h"

namespace editor::win32 {
namespace {

// A dialog template without controls, menu, title or font: the window is filled from the
// form once it is made, each control with the model's own font.
struct EmptyTemplate {
  DLGTEMPLATE header;
  WORD menu;
  WORD window_class;  // 0: the system's dialog class
  WORD title;
};

}  // namespace

void Win32Backend::RunModal(ui::TForm& form) {
  if (main_.hwnd == nullptr || main_.form == nullptr) {
    throw std::logic_error("form " + form.Name() + " shown modally without a main window");
  }
  FormWindow window;
  window.form = &form;
  modal_.push_back(&window);
  // Whatever ends the showing, the dialog goes and the main window takes input again.
  struct Ending {
    Win32Backend& backend;
    FormWindow& window;
    ~Ending() {
      const bool was_active = window.hwnd != nullptr && GetActiveWindow() == window.hwnd;
      // Enabled before the dialog goes, so that the system gives the activation back to it.
      if (backend.main_.hwnd != nullptr) EnableWindow(backend.main_.hwnd, TRUE);
      if (window.hwnd != nullptr) {
        Applying applying(backend);
        DestroyWindow(window.hwnd);
      }
      backend.modal_.pop_back();
      if (was_active && backend.main_.hwnd != nullptr) SetActiveWindow(backend.main_.hwnd);
    }
  } ending{*this, window};
  CreateModalWindow(window);
  RunModalLoop(window);
}

void Win32Backend::CreateModalWindow(FormWindow& window) {
  ui::TForm& form = *window.form;
  // An owned window has no button of its own in the task bar.
  const WindowStyles styles = StylesFor(form.BorderStyle());
  EmptyTemplate empty{};
  empty.header.style = WS_POPUP | styles.style | DS_MODALFRAME;
  empty.header.dwExtendedStyle = styles.ex_style & ~static_cast<DWORD>(WS_EX_APPWINDOW);
  if (CreateDialogIndirectParamW(instance_, &empty.header, main_.hwnd, ModalProc,
                                 reinterpret_cast<LPARAM>(this)) == nullptr ||
      window.hwnd == nullptr) {
    throw std::runtime_error("CreateDialogIndirectParam failed for " + form.Name() + " (error " +
                             std::to_string(GetLastError()) + ")");
  }
  // Laid out at the DPI of the main window, over which it comes up.
  window.dpi = DpiForWindow(main_.hwnd);
  window.content_scale = form.ContentScale();
  {
    Applying applying(*this);
    SetWindowTextW(window.hwnd, Wide(form.Caption()).c_str());
    CreateControls(window);  // each at its place in its font
  }
  StartTimers(window);
  ApplyFormSize(window);
  {
    Applying applying(*this);
    if (form.Position() == ui::TPosition::poScreenCenter) {
      CenterOnWorkArea(window.hwnd, main_.hwnd);
    } else {
      // Over the middle of the main window.
      RECT owner{}, dialog{};
      GetWindowRect(main_.hwnd, &owner);
      GetWindowRect(window.hwnd, &dialog);
      SetWindowPos(window.hwnd, nullptr, (owner.left + owner.right - (dialog.right - dialog.left)) / 2,
                   (owner.top + owner.bottom - (dialog.bottom - dialog.top)) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // Where it stands now may be a monitor of another DPI.
  if (const UINT dpi = DpiForWindow(window.hwnd); dpi != window.dpi) {
    window.dpi = dpi;
    Relayout(window);
    ApplyFormSize(window);
  }
}

void Win32Backend::RunModalLoop(FormWindow& window) {
  ui::TForm& form = *window.form;
  EnableWindow(main_.hwnd, FALSE);
  ShowWindow(window.hwnd, SW_SHOW);
  // The keyboard goes to the model's focused control, else the first in tab order (and the
  // model hears of it as of any focus the person moves).
  ui::TControl* first = form.FocusedControl() != nullptr ? form.FocusedControl() : form.NextTabControl();
  if (Native* native = first != nullptr ? Find(*first) : nullptr) SetFocus(native->hwnd);
  UpdateWindow(window.hwnd);

  MSG message;
  while (form.ModalResult() == 0 && window.hwnd != nullptr) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      // The application is quitting: the main loop must see it too.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    // The dialog manager: Tab among the controls, Esc for the IDCANCEL button, Enter.
    if (window.hwnd != nullptr && IsDialogMessageW(window.hwnd, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

INT_PTR CALLBACK Win32Backend::ModalProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<Win32Backend*>(lparam);
    SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    // The window of the form being made: the innermost one, which has none yet.
    if (!self->modal_.empty() && self->modal_.back()->hwnd == nullptr) self->modal_.back()->hwnd = hwnd;
    return FALSE;  // the focus is placed when the form is shown
  }
  auto* self = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  if (self == nullptr) return FALSE;
  FormWindow* window = nullptr;
  for (FormWindow* candidate : self->modal_) {
    if (candidate->hwnd == hwnd) window = candidate;
  }
  if (window == nullptr) return FALSE;
  try {
    return self->OnModalMessage(*window, message, wparam, lparam);
  } catch (const std::exception& e) {
    self->ShowError(SjisErrorText(e).c_str());
  } catch (...) {
    self->ShowError("unknown error");
  }
  return TRUE;
}

INT_PTR Win32Backend::OnModalMessage(FormWindow& window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (lparam == 0) {
        // The dialog manager's Esc where the form has no IDCANCEL button: as the caption's
        // close button. (Its Enter finds no default button: nothing.)
        if (LOWORD(wparam) == IDCANCEL && Reporting()) Command([&] { window.form->UserClose(); });
        return TRUE;
      }
      OnCommand(wparam, lparam);
      return TRUE;
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (!OnNotify(*reinterpret_cast<const NMHDR*>(lparam), result)) return FALSE;
      SetWindowLongPtrW(window.hwnd, DWLP_MSGRESULT, result);
      return TRUE;
    }
    case kSyncSelectionMessage: {
      auto it = window.controls.find(static_cast<int>(wparam));
      if (it != window.controls.end()) ReportRowSelection(it->second);
      return TRUE;
    }
    case WM_CLOSE:
      // The caption's close button: the form takes the result kIdCancel.
      if (Reporting()) Command([&] { window.form->UserClose(); });
      return TRUE;
    case WM_TIMER:
      OnTimer(window, wparam);
      return TRUE;
    case WM_DPICHANGED:
      // Laid out anew by the backend, as the main window is (not scaled by the dialog manager).
      OnDpiChanged(window, HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return TRUE;
    case WM_NCDESTROY:
      window.hwnd = nullptr;
      window.controls.clear();
      return FALSE;
    default:
      break;
  }
  return FALSE;
}

}  // namespace editor::win32
