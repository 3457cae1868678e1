// Text input in the boxes: keystrokes the model would refuse are stopped before the box
// takes them, a paste is fitted to the box first, and every edit is reported to the model.
#include "editor/win32/win32_backend.h"

#include <commctrl.h>
#undef MessageBox

#include <algorithm>
#include <exception>

#include "editor/win32/control_hook.h"
#include "editor/win32/native_dialogs.h"
#include "editor/win32/native_text.h"

namespace editor::win32 {

LRESULT Win32Backend::TextProc(void* backend, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = static_cast<Win32Backend*>(backend);
  try {
    return self->OnTextMessage(window, message, wparam, lparam);
  } catch (const std::exception& e) {
    self->ShowError(SjisErrorText(e).c_str());
  } catch (...) {
    self->ShowError("unknown error");
  }
  return 0;
}

LRESULT Win32Backend::ByMouse(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  mouse_focus_ = true;
  const LRESULT result = CallControlOriginal(window, message, wparam, lparam);
  mouse_focus_ = false;
  return result;
}

LRESULT Win32Backend::OnTextMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Native* native = FindByWindow(window);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A click moves the focus here by the mouse: the box does not select its whole text.
      return ByMouse(window, message, wparam, lparam);
    case WM_CHAR:
      // One keystroke is one command, the edit it makes included.
      if (native != nullptr && window == native->edit && Reporting()) {
        LRESULT result = 0;
        Command([&] {
          if (AcceptChar(*native, static_cast<wchar_t>(wparam))) {
            result = CallControlOriginal(window, message, wparam, lparam);
          } else {
            MessageBeep(MB_OK);
          }
        });
        return result;
      }
      break;
    case WM_GETOBJECT: {
      LRESULT answer = 0;
      if (AnswerGetObject(window, wparam, lparam, answer)) return answer;
      break;
    }
    case WM_KEYDOWN:
      // The spin has no buddy: its arrow keys work only while it has the focus, which it
      // never takes. The box beside it answers them in its place, one press a step.
      if ((wparam == VK_UP || wparam == VK_DOWN) && native != nullptr && window == native->hwnd &&
          native->control->Kind() == ui::ComponentKind::MaskEdit && Reporting()) {
        ui::TUpDown* spin = static_cast<ui::TMaskEdit&>(*native->control).ArrowKeySpin();
        if (spin == nullptr) break;
        if (spin->Visible() && spin->Enabled()) {
          Command([&] { spin->UserClickArrow(wparam == VK_UP ? ui::TUDBtnType::btNext : ui::TUDBtnType::btPrev); });
        }
        return 0;
      }
      // The arrow keys in the item box choose as the model says, its list open or closed:
      // from the entry of the item shown, from none to the first entry, and nothing at either
      // end (the platform's list would go on from wherever its own caret was left). The mouse
      // wheel over the closed box arrives here as the same keys.
      if ((wparam == VK_UP || wparam == VK_DOWN) && native != nullptr && window == native->edit &&
          native->control->Kind() == ui::ComponentKind::ComboBox && Reporting()) {
        auto& combo = static_cast<ui::TComboBox&>(*native->control);
        Command([&] { combo.UserArrow(wparam == VK_DOWN); });
        return 0;
      }
      break;
    case WM_UNDO:
    case EM_UNDO:
    case EM_CANUNDO:
      // A box's own undo (its context menu's item, or EM_UNDO) would take back its text alone,
      // behind the window's steps: it is the window's undo instead, the menu's Ctrl+Z item,
      // which does nothing while there is nothing to take back.
      if (native != nullptr && Reporting() && main_.form->Menu() != nullptr) {
        ui::TMainMenu& menu = *main_.form->Menu();
        const ui::TShortCut undo{'Z'};
        if (message == EM_CANUNDO) {
          for (const ui::TMenuItem* item : menu.ShortCutItems())
            if (item->ShortCut() == undo) return item->Choosable() ? TRUE : FALSE;
          return FALSE;
        }
        Command([&menu, undo] { menu.UserShortCut(undo); });
        return TRUE;
      }
      break;
    case WM_PASTE:
      if (native != nullptr && window == native->edit && Reporting()) {
        Command([&] { Paste(*native); });
        return 0;
      }
      break;
    default:
      break;
  }
  return CallControlOriginal(window, message, wparam, lparam);
}

void Win32Backend::AdoptSelection(Native& native) {
  const std::wstring text = WindowText(native.edit);
  DWORD start = 0, end = 0;
  SendMessageW(native.edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const size_t byte_start = SjisOffset(text, std::min(start, end));
  const size_t byte_end = SjisOffset(text, std::max(start, end));
  static_cast<ui::TTextControl&>(*native.control).UserSelect(byte_start, byte_end - byte_start);
}

bool Win32Backend::AcceptChar(Native& native, wchar_t character) {
  // Control keys (Backspace, Ctrl+C, Ctrl+V, ...) are the edit's own business.
  if (character < 0x20 || character == 0x7F) return true;
  auto& text_control = static_cast<ui::TTextControl&>(*native.control);
  if (text_control.MaxLength() == 0) return true;
  AdoptSelection(native);
  const std::string typed = base::SjisFromWide(std::wstring(1, character));
  return text_control.FitInsertion(typed).size() == typed.size();
}

void Win32Backend::Paste(Native& native) {
  std::wstring clip;
  if (IsClipboardFormatAvailable(CF_UNICODETEXT) && OpenClipboard(native.edit)) {
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
        // Up to the first zero, and never past the block (another program may leave it out).
        const size_t room = GlobalSize(data) / sizeof(wchar_t);
        size_t length = 0;
        while (length < room && text[length] != L'\0') ++length;
        clip.assign(text, length);
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
  }
  // A one-line box takes the clipboard's first line, as much of it as MaxLength lets in.
  clip = clip.substr(0, clip.find_first_of(L"\r\n"));
  if (clip.empty()) return;
  AdoptSelection(native);
  const std::string fit = static_cast<ui::TTextControl&>(*native.control).FitInsertion(base::SjisFromWide(clip));
  if (fit.empty()) {
    MessageBeep(MB_OK);
    return;
  }
  const std::wstring insertion = Wide(fit);
  SendMessageW(native.edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(insertion.c_str()));
}

void Win32Backend::ReportEdited(Native& native) {
  HWND edit = native.edit != nullptr ? native.edit : native.hwnd;
  const std::wstring text = WindowText(edit);
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const size_t byte_start = SjisOffset(text, start);
  const size_t byte_end = SjisOffset(text, end);
  static_cast<ui::TTextControl&>(*native.control)
      .UserEdited(base::SjisFromWide(text), byte_start, byte_end - std::min(byte_start, byte_end));
}

}  // namespace editor::win32
