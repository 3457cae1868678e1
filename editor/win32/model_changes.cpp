// Model -> native: what the model tells the backend it changed, written to the native
// window, control or menu.
#include "editor/win32/win32_backend.h"

#include <commctrl.h>
#undef MessageBox

#include <algorithm>

#include "editor/win32/native_text.h"

namespace editor::win32 {

void Win32Backend::Changed(ui::TObject& sender, ui::Property property, int index) {
  if (main_ == nullptr || form_ == nullptr) return;  // read whole when the windows are made
  // Only components have anything on screen (the application's title is no window's).
  const auto* component = dynamic_cast<const ui::Component*>(&sender);
  if (component == nullptr) return;
  Applying applying(*this);
  switch (component->Kind()) {
    case ui::ComponentKind::Form:
      if (component == form_) FormChanged(property);
      break;
    case ui::ComponentKind::MainMenu:
      RebuildMenu();
      break;
    case ui::ComponentKind::MenuItem:
      if (property == ui::Property::Menu) {
        RebuildMenu();
      } else if (menu_.Update(static_cast<const ui::TMenuItem&>(*component))) {
        DrawMenuBar(main_);
      }
      break;
    default:
      if (Native* native = Find(*component)) ControlChanged(*native, property, index);
      break;
  }
}

void Win32Backend::FormChanged(ui::Property property) {
  switch (property) {
    case ui::Property::Caption:
      SetWindowTextW(main_, Wide(form_->Caption()).c_str());
      break;
    case ui::Property::Bounds:
      // The size, or the scale of the content.
      if (form_->ContentScale() != content_scale_) {
        content_scale_ = form_->ContentScale();
        Relayout();
      }
      ApplyFormSize();
      break;
    case ui::Property::Visible:
      ShowForm(form_->Visible());
      break;
    case ui::Property::Focus:
      ApplyFocus();
      break;
    case ui::Property::Menu:
      RebuildMenu();
      break;
    case ui::Property::Closed:
      DestroyWindow(main_);  // WM_DESTROY ends the message loop
      break;
    default:
      break;
  }
}

void Win32Backend::ShowForm(bool visible) {
  if (!visible) {
    ShowWindow(main_, SW_HIDE);
    return;
  }
  if (!shown_once_) {
    shown_once_ = true;
    if (form_->Position() == ui::TPosition::poScreenCenter) CenterOnWorkArea();
  }
  ShowWindow(main_, SW_SHOW);
  UpdateWindow(main_);
}

void Win32Backend::ApplyFocus() {
  ui::TControl* focused = form_->FocusedControl();
  Native* native = focused != nullptr ? Find(*focused) : nullptr;
  if (native == nullptr) {
    // The focus left the controls: the window itself keeps the keyboard.
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(main_, focus)) SetFocus(main_);
    return;
  }
  HWND focus = GetFocus();
  if (focus == native->hwnd || (focus != nullptr && IsChild(native->hwnd, focus))) return;
  SetFocus(native->hwnd);
}

void Win32Backend::ControlChanged(Native& native, ui::Property property, int index) {
  ui::TControl& control = *native.control;
  switch (property) {
    case ui::Property::Text:
      ShowText(native);
      break;
    case ui::Property::Selection:
      ShowSelection(native);
      break;
    case ui::Property::Caption:
      if (control.Kind() == ui::ComponentKind::Label) {
        SetWindowTextW(native.hwnd, Wide(static_cast<ui::TLabel&>(control).Caption()).c_str());
        PlaceControl(native);
      } else if (control.Kind() == ui::ComponentKind::SpeedButton) {
        SetWindowTextW(native.hwnd, Wide(static_cast<ui::TSpeedButton&>(control).Caption()).c_str());
      }
      break;
    case ui::Property::Visible:
      ShowWindow(native.hwnd, control.Visible() ? SW_SHOWNA : SW_HIDE);
      break;
    case ui::Property::Enabled:
      EnableWindow(native.hwnd, control.Enabled() ? TRUE : FALSE);
      break;
    case ui::Property::Down:
      SendMessageW(native.hwnd, BM_SETCHECK,
                   static_cast<ui::TSpeedButton&>(control).Down() ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    case ui::Property::Position:
      SendMessageW(native.hwnd, UDM_SETPOS32, 0, static_cast<ui::TUpDown&>(control).Position());
      break;
    case ui::Property::Range: {
      auto& spin = static_cast<ui::TUpDown&>(control);
      SendMessageW(native.hwnd, UDM_SETRANGE32, static_cast<WPARAM>(std::min(spin.Min(), spin.Max())),
                   static_cast<LPARAM>(std::max(spin.Min(), spin.Max())));
      SendMessageW(native.hwnd, UDM_SETPOS32, 0, spin.Position());
      break;
    }
    case ui::Property::Items:
      ShowItems(native, index);
      break;
    case ui::Property::Bounds:
      PlaceControl(native);
      break;
    case ui::Property::Font:
      ApplyFont(native);
      PlaceControl(native);
      break;
    case ui::Property::StatusText:
      ShowStatusText(native);
      break;
    case ui::Property::MaxLength:
      // Enforced when the person types; a box's font fits the digits it takes.
      if (control.Kind() == ui::ComponentKind::MaskEdit) FitEditFont(native);
      break;
    default:
      break;
  }
}

void Win32Backend::ShowText(Native& native) {
  auto& text_control = static_cast<ui::TTextControl&>(*native.control);
  const std::wstring text = Wide(text_control.Text());
  if (WindowText(native.edit != nullptr ? native.edit : native.hwnd) != text) {
    SetWindowTextW(native.hwnd, text.c_str());
  }
  // Setting the text moves the caret; put it where the model has it.
  ShowSelection(native);
}

void Win32Backend::ShowSelection(Native& native) {
  auto& text_control = static_cast<ui::TTextControl&>(*native.control);
  const std::string& text = text_control.Text();
  const int start = WideOffset(text, text_control.SelStart());
  const int end = WideOffset(text, text_control.SelStart() + text_control.SelLength());
  if (native.control->Kind() == ui::ComponentKind::ComboBox) {
    SendMessageW(native.hwnd, CB_SETEDITSEL, 0, MAKELPARAM(start, end));
  } else {
    SendMessageW(native.hwnd, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
  }
}

void Win32Backend::ShowItems(Native& native, int index) {
  auto& combo = static_cast<ui::TComboBox&>(*native.control);
  const auto& items = combo.Items();
  if (index >= 0 && static_cast<size_t>(index) < items.size() &&
      SendMessageW(native.hwnd, CB_GETCOUNT, 0, 0) == static_cast<LRESULT>(items.size())) {
    SendMessageW(native.hwnd, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
    SendMessageW(native.hwnd, CB_INSERTSTRING, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(Wide(items[static_cast<size_t>(index)]).c_str()));
  } else {
    SendMessageW(native.hwnd, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items) {
      SendMessageW(native.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
    }
  }
  // Changing the list may touch the typed text: the model's text stays what is shown.
  ShowText(native);
}

void Win32Backend::ShowStatusText(Native& native) {
  const std::wstring text = Wide(static_cast<ui::TStatusBar&>(*native.control).SimpleText());
  SendMessageW(native.hwnd, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void Win32Backend::RebuildMenu() {
  ui::TMainMenu* menu = form_->Menu();
  SetMenu(main_, menu != nullptr ? menu_.Build(*menu) : nullptr);
  menu_.DestroyOld();
  DrawMenuBar(main_);
}

}  // namespace editor::win32
