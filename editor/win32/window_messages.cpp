// The main window's messages: what the person does in the window, its menu and its controls,
// reported to the model; the system's changes of DPI and size.
#include "editor/win32/win32_backend.h"

#include <commctrl.h>
#undef MessageBox

#include <exception>
#include <optional>
#include <string>

#include "editor/win32/dpi.h"
#include "editor/win32/hand_over.h"
#include "editor/win32/native_dialogs.h"
#include "editor/win32/native_text.h"
#include "editor/win32/system_colors.h"

namespace editor::win32 {
namespace {

// Posted to the main window: bring the native keyboard focus to the model's focused control.
constexpr UINT kSyncFocusMessage = WM_APP + 1;

}  // namespace

void Win32Backend::ShowError(const char* what) {
  // An error of the native layer itself, outside any handler of the program.
  try {
    application_.ShowException(what);
  } catch (...) {
  }
}

LRESULT CALLBACK Win32Backend::MainProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    self = static_cast<Win32Backend*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->main_.hwnd = window;
  }
  if (self == nullptr || self->main_.hwnd != window) return DefWindowProcW(window, message, wparam, lparam);
  try {
    return self->OnMainMessage(message, wparam, lparam);
  } catch (const std::exception& e) {
    self->ShowError(SjisErrorText(e).c_str());
  } catch (...) {
    self->ShowError("unknown error");
  }
  return 0;
}

LRESULT Win32Backend::OnMainMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(wparam, lparam);
      return 0;
    case WM_COPYDATA:
      // Another copy of the program hands over a file. Only our own message is taken; the
      // sender waits for the answer, so the file is opened later, from the message loop.
      if (std::optional<std::wstring> path = PathFromCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lparam))) {
        OpenHandedFile(std::move(*path));
        return TRUE;
      }
      return FALSE;
    case WM_DROPFILES:
      if (std::optional<std::wstring> path = FirstDroppedFile(reinterpret_cast<HDROP>(wparam)))
        OpenHandedFile(std::move(*path));
      return 0;
    case kOpenHandedFileMessage:
      OpenNextHandedFile();
      return 0;
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (OnNotify(*reinterpret_cast<const NMHDR*>(lparam), result)) return result;
      break;
    }
    case kSyncSelectionMessage: {
      auto it = main_.controls.find(static_cast<int>(wparam));
      if (it != main_.controls.end()) ReportRowSelection(it->second);
      return 0;
    }
    case WM_CTLCOLORSTATIC: {
      const StaticColors colors = MainWindowColors(high_contrast_);
      Native* native = FindByWindow(reinterpret_cast<HWND>(lparam));
      if (native != nullptr && native->control->Kind() == ui::ComponentKind::Shape) {
        return reinterpret_cast<LRESULT>(colors.lineBrush);
      }
      HDC dc = reinterpret_cast<HDC>(wparam);
      SetTextColor(dc, LabelTextColor(colors, native != nullptr ? native->control->Font().Color
                                                                : ui::FontColor::WindowText));
      SetBkColor(dc, colors.face);
      return reinterpret_cast<LRESULT>(colors.faceBrush);
    }
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE:
      // A theme chosen while the window is up: the labels and the line are painted again in
      // its colours.
      if (const bool contrast = HighContrastOn(); contrast != high_contrast_ || message == WM_SYSCOLORCHANGE) {
        high_contrast_ = contrast;
        RedrawWindow(main_.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      }
      break;
    case WM_SIZE:
      for (auto& entry : main_.controls) {
        if (entry.second.control->Kind() == ui::ComponentKind::StatusBar) {
          SendMessageW(entry.second.hwnd, WM_SIZE, wparam, lparam);
        }
      }
      if (Reporting() && wparam != SIZE_MINIMIZED) OnSize();
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(main_, HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_MENUSELECT:
      OnMenuSelect(wparam, lparam);
      return 0;
    case WM_ENTERMENULOOP:
      in_menu_loop_ = true;
      return 0;
    case WM_UNINITMENUPOPUP:
      // A pop-up closed (Esc) and the menu stays open: the highlight is back on the item
      // that opened it, which the system does not report as a selection of its own.
      if (Reporting() && in_menu_loop_ && main_.form->Menu() != nullptr) {
        if (ui::TMenuItem* opener = menu_.ItemOpening(reinterpret_cast<HMENU>(wparam))) {
          Command([&] { main_.form->Menu()->UserHighlight(opener); });
        }
      }
      return 0;
    case WM_EXITMENULOOP:
      in_menu_loop_ = false;
      if (Reporting() && main_.form->Menu() != nullptr) Command([this] { main_.form->Menu()->UserCloseMenu(); });
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE) PostMessageW(main_.hwnd, kSyncFocusMessage, 0, 0);
      OnActivate(LOWORD(wparam) != WA_INACTIVE);
      return 0;
    case kActivatedMessage:
      ReportActivated();
      return 0;
    case WM_TIMER:
      OnTimer(main_, wparam);
      return 0;
    case WM_SETFOCUS:
      PostMessageW(main_.hwnd, kSyncFocusMessage, 0, 0);
      return 0;
    case kSyncFocusMessage:
      SyncFocus();
      return 0;
    case WM_CLOSE:
      RequestClose();
      return 0;
    case WM_QUERYENDSESSION:
      return QueryEndSession() ? TRUE : FALSE;
    case WM_ENDSESSION:
      if (wparam == FALSE) {
        session_agreed_ = false;  // another program kept the session going
      } else if (session_agreed_ && !InCommand()) {
        // Asked at the query already: the form closes (its settings saved) without asking again.
        session_agreed_ = false;
        Command([this] { main_.form->UserEndSession(); });
      } else {
        RequestClose();
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      UnmarkReceiver(main_.hwnd);
      const LRESULT result = DefWindowProcW(main_.hwnd, message, wparam, lparam);
      SetWindowLongPtrW(main_.hwnd, GWLP_USERDATA, 0);
      main_.hwnd = nullptr;
      main_.controls.clear();
      return result;
    }
    default:
      break;
  }
  return DefWindowProcW(main_.hwnd, message, wparam, lparam);
}

bool Win32Backend::QueryEndSession() {
  session_agreed_ = false;
  if (!Reporting()) return true;
  // While a command runs, its dialog or box waits for the person: the form cannot be asked
  // now, and the pending close would come too late. The session waits instead.
  if (InCommand()) return false;
  bool agreed = false;
  Command([&] { application_.Dispatch([&] { agreed = main_.form->CloseQuery(); }); });
  session_agreed_ = agreed;
  return agreed;
}

void Win32Backend::RequestClose() {
  // The model decides; closing the form destroys the window. While a command runs (a dialog
  // or message box of it open), the command must not go on without its window: the close
  // waits for its end.
  if (main_.form == nullptr) return;
  if (InCommand()) {
    close_pending_ = true;
    return;
  }
  Command([this] { main_.form->UserClose(); });
}

void Win32Backend::OpenHandedFile(std::wstring path) {
  handed_files_.push_back(std::move(path));
  if (main_.hwnd != nullptr) PostMessageW(main_.hwnd, kOpenHandedFileMessage, 0, 0);
}

void Win32Backend::OpenNextHandedFile() {
  // Inside a command (its dialog's loop runs this message) the file waits for its end.
  if (handed_files_.empty() || InCommand() || !Reporting()) return;
  const std::wstring path = std::move(handed_files_.front());
  handed_files_.pop_front();
  Command([&] { main_.form->UserOpenFile(path); });
}

void Win32Backend::ClosePending() {
  close_pending_ = false;
  if (main_.hwnd != nullptr) RequestClose();
}

void Win32Backend::OnCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam);
  const int code = HIWORD(wparam);
  if (!Reporting()) return;
  if (lparam == 0) {
    // A menu command, or a short-cut key of the menu (code 1); the dialog manager's Enter
    // and Esc commands find no item.
    ui::TMenuItem* item = menu_.ItemById(id);
    if (item == nullptr) return;
    if (code == 0) {
      Command([item] { item->UserChoose(); });
    } else if (code == 1 && main_.form->Menu() != nullptr) {
      // The key is the menu's to interpret: a disabled item does nothing.
      ui::TMainMenu& menu = *main_.form->Menu();
      const ui::TShortCut key = item->ShortCut();
      Command([&menu, key] { menu.UserShortCut(key); });
    }
    return;
  }
  Native* native = FindByWindow(reinterpret_cast<HWND>(lparam));
  if (native == nullptr) return;
  Command([&] { OnControlCommand(*native, code); });
}

void Win32Backend::OnControlCommand(Native& native, int code) {
  ui::TControl& control = *native.control;
  switch (control.Kind()) {
    case ui::ComponentKind::MaskEdit:
      if (code == EN_CHANGE) ReportEdited(native);
      if (code == EN_SETFOCUS) ReportFocus(native);
      break;
    case ui::ComponentKind::ComboBox:
      if (code == CBN_EDITCHANGE) ReportEdited(native);
      if (code == CBN_SETFOCUS) ReportFocus(native);
      if (code == CBN_DROPDOWN) static_cast<ui::TComboBox&>(control).UserDropDown();
      if (code == CBN_SELCHANGE) {
        const LRESULT index = SendMessageW(native.hwnd, CB_GETCURSEL, 0, 0);
        auto& combo = static_cast<ui::TComboBox&>(control);
        if (index != CB_ERR && static_cast<size_t>(index) < combo.Items().size()) {
          combo.UserChooseItem(static_cast<size_t>(index));
        }
      }
      // Esc, or the focus leaving the open list: nothing is taken, and the box shows again
      // what it showed when the list opened (also where the platform leaves the entry the
      // arrows reached). The platform tells this before CBN_CLOSEUP.
      if (code == CBN_SELENDCANCEL) static_cast<ui::TComboBox&>(control).UserCancelDropDown();
      if (code == CBN_CLOSEUP) {
        auto& combo = static_cast<ui::TComboBox&>(control);
        if (!combo.DroppedDown()) break;
        // The entry walked to is taken as the list closes; a list that put another entry's
        // text into the box as it closed is followed.
        const LRESULT index = SendMessageW(native.hwnd, CB_GETCURSEL, 0, 0);
        if (index != CB_ERR && static_cast<size_t>(index) < combo.Items().size() &&
            static_cast<int>(index) != combo.ItemIndex() &&
            WindowText(native.edit != nullptr ? native.edit : native.hwnd) ==
                Wide(combo.Items()[static_cast<size_t>(index)])) {
          combo.UserChooseItem(static_cast<size_t>(index));
        }
        combo.UserCloseUp();
        // Opening the list selected the entry the text begins with, or none: the model's again.
        ShowItemIndex(native);
      }
      break;
    case ui::ComponentKind::SpeedButton:
      // BS_NOTIFY makes the second click of a double click BN_DOUBLECLICKED: a press as well.
      if (code == BN_CLICKED || code == BN_DOUBLECLICKED) {
        static_cast<ui::TSpeedButton&>(control).UserPress();
        // A click leaves the focus where the model has it: give the keyboard back there.
        if (main_.hwnd != nullptr) PostMessageW(main_.hwnd, kSyncFocusMessage, 0, 0);
      }
      if (code == BN_SETFOCUS) ReportFocus(native);
      break;
    case ui::ComponentKind::Button:
      // (Esc reaches the IDCANCEL button from the dialog manager even when it is disabled.)
      if (code == BN_CLICKED && control.Enabled()) static_cast<ui::TButton&>(control).UserClick();
      if (code == BN_SETFOCUS) ReportFocus(native);
      break;
    default:
      break;
  }
}

bool Win32Backend::OnNotify(const NMHDR& header, LRESULT& result) {
  Native* native = FindByWindow(header.hwndFrom);
  if (native == nullptr) return false;
  switch (native->control->Kind()) {
    case ui::ComponentKind::UpDown:
      if (header.code == UDN_DELTAPOS) {
        // The model steps the position; the native control is told the result.
        const auto& step = reinterpret_cast<const NMUPDOWN&>(header);
        if (Reporting() && step.iDelta != 0) {
          Command([&] {
            static_cast<ui::TUpDown&>(*native->control)
                .UserClickArrow(step.iDelta > 0 ? ui::TUDBtnType::btNext : ui::TUDBtnType::btPrev);
          });
          PostMessageW(main_.hwnd, kSyncFocusMessage, 0, 0);
        }
        result = TRUE;  // cancel the native step
        return true;
      }
      break;
    case ui::ComponentKind::ListView:
      if (!Reporting()) break;
      if (header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        if (!(change.uChanged & LVIF_STATE) || !((change.uOldState ^ change.uNewState) & LVIS_SELECTED)) break;
        if ((change.uNewState & LVIS_SELECTED) && change.iItem >= 0) {
          Command([&] { static_cast<ui::TListView&>(*native->control).UserSelectRow(change.iItem); });
        } else {
          // The list takes the old row's selection away before it gives the new row its
          // own: whether none is left shows once the list is done.
          PostMessageW(native->owner->hwnd, kSyncSelectionMessage, static_cast<WPARAM>(native->control->Id()), 0);
        }
      } else if (header.code == NM_DBLCLK) {
        const int row = reinterpret_cast<const NMITEMACTIVATE&>(header).iItem;
        Command([&] { static_cast<ui::TListView&>(*native->control).UserDoubleClickRow(row); });
      } else if (header.code == NM_SETFOCUS) {
        Command([&] { ReportFocus(*native); });
      }
      break;
    default:
      break;
  }
  return false;
}

void Win32Backend::ReportRowSelection(Native& native) {
  if (!Reporting()) return;
  const int index = static_cast<int>(SendMessageW(native.hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  Command([&] { static_cast<ui::TListView&>(*native.control).UserSelectRow(index); });
}

void Win32Backend::ReportFocus(Native& native) {
  native.owner->form->UserFocus(native.control, mouse_focus_ ? ui::FocusCause::Mouse : ui::FocusCause::Keyboard);
}

void Win32Backend::OnSize() {
  if (InCommand()) {
    // The form's handlers do not run inside a command: the window takes the form's size again.
    ApplyFormSize(main_);
    return;
  }
  Command([this] { ReportResize(); });
}

void Win32Backend::ReportResize() {
  RECT now{};
  GetWindowRect(main_.hwnd, &now);
  const double factor = 96.0 / main_.dpi;
  main_.form->UserResize(ScalePixels(now.right - now.left, factor), ScalePixels(now.bottom - now.top, factor));
  // The model answers with its own size; where rounding hid the difference from it, the
  // window is put back here.
  if (main_.form != nullptr && main_.hwnd != nullptr) ApplyFormSize(main_);
}

void Win32Backend::OnMenuSelect(WPARAM wparam, LPARAM lparam) {
  if (!Reporting() || main_.form->Menu() == nullptr) return;
  const UINT item = LOWORD(wparam);
  const UINT flags = HIWORD(wparam);
  HMENU menu = reinterpret_cast<HMENU>(lparam);
  ui::TMainMenu& main_menu = *main_.form->Menu();
  if (flags == 0xFFFF && menu == nullptr) {
    Command([&] { main_menu.UserCloseMenu(); });
    return;
  }
  ui::TMenuItem* highlighted = nullptr;
  if (!(flags & MF_SYSMENU)) {
    highlighted = (flags & MF_POPUP) ? menu_.ItemAt(menu, static_cast<int>(item))
                                     : menu_.ItemById(static_cast<int>(item));
  }
  Command([&] { main_menu.UserHighlight(highlighted); });
}

void Win32Backend::SyncFocus() {
  if (!Reporting() || GetActiveWindow() != main_.hwnd || !IsWindowEnabled(main_.hwnd)) return;
  ui::TControl* want = main_.form->FocusedControl();
  if (want == nullptr && !initial_focus_done_) {
    // When the window first comes up, the first control in tab order takes the keyboard.
    want = main_.form->NextTabControl();
  }
  initial_focus_done_ = true;
  Native* native = want != nullptr ? Find(*want) : nullptr;
  HWND focus = GetFocus();
  if (native == nullptr) {
    if (focus == nullptr) SetFocus(main_.hwnd);
    return;
  }
  if (focus == native->hwnd || (focus != nullptr && IsChild(native->hwnd, focus))) return;
  mouse_focus_ = false;
  SetFocus(native->hwnd);  // reported as a keyboard focus (the model ignores an equal one)
}

}  // namespace editor::win32
