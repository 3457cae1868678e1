// Model -> native: what the model tells the backend it changed, written to the native
// window, control or menu.
#include "editor/win32/win32_backend.h"

#include <commctrl.h>
#undef MessageBox

#include <algorithm>

#include "editor/win32/dpi.h"
#include "editor/win32/native_text.h"

namespace editor::win32 {

void Win32Backend::Changed(ui::TObject& sender, ui::Property property, int index) {
  if (main_.hwnd == nullptr || main_.form == nullptr) return;  // read whole when the windows are made
  // Only components have anything on screen (the application's title is no window's).
  const auto* component = dynamic_cast<const ui::Component*>(&sender);
  if (component == nullptr) return;
  Applying applying(*this);
  switch (component->Kind()) {
    case ui::ComponentKind::Form:
      // A form without a window yet is read whole when its window is made.
      if (FormWindow* window = WindowOf(static_cast<const ui::TForm&>(*component))) FormChanged(*window, property);
      break;
    case ui::ComponentKind::MainMenu:
      if (&component->Owner() == main_.form) RebuildMenu();
      break;
    case ui::ComponentKind::Timer:
      MirrorTimer(static_cast<const ui::TTimer&>(*component));
      break;
    case ui::ComponentKind::MenuItem:
      if (&component->Owner() != main_.form) break;
      if (property == ui::Property::Menu || property == ui::Property::Visible) {
        // A hidden item is not in the native menu at all: the menu is made again.
        RebuildMenu();
      } else if (menu_.Update(static_cast<const ui::TMenuItem&>(*component))) {
        DrawMenuBar(main_.hwnd);
      }
      break;
    default:
      if (Native* native = Find(*component)) ControlChanged(*native, property, index);
      break;
  }
}

void Win32Backend::FormChanged(FormWindow& window, ui::Property property) {
  const bool main = &window == &main_;
  switch (property) {
    case ui::Property::Caption:
      SetWindowTextW(window.hwnd, Wide(window.form->Caption()).c_str());
      break;
    case ui::Property::Bounds:
      // The size, or the scale of the content.
      if (window.form->ContentScale() != window.content_scale) {
        window.content_scale = window.form->ContentScale();
        Relayout(window);
      }
      ApplyFormSize(window);
      break;
    case ui::Property::Visible:
      // A modal form is on the screen exactly while its showing lasts.
      if (main) ShowForm(window.form->Visible());
      break;
    case ui::Property::Focus:
      ApplyFocus(window);
      break;
    case ui::Property::Menu:
      if (main) RebuildMenu();
      break;
    case ui::Property::Closed:
      if (main) DestroyWindow(main_.hwnd);  // WM_DESTROY ends the message loop
      break;
    case ui::Property::Attention:
      if (main) ShowAttention(window);
      break;
    case ui::Property::ModalResult:
      // The modal loop looks at the result after each message; this one wakes it.
      if (!main) PostMessageW(window.hwnd, WM_NULL, 0, 0);
      break;
    default:
      break;
  }
}

void Win32Backend::ShowForm(bool visible) {
  if (!visible) {
    ShowWindow(main_.hwnd, SW_HIDE);
    return;
  }
  if (!main_.shown_once) {
    main_.shown_once = true;
    if (main_.form->Position() == ui::TPosition::poScreenCenter) CenterOnWorkArea(main_.hwnd, main_.hwnd);
  }
  ShowWindow(main_.hwnd, SW_SHOW);
  UpdateWindow(main_.hwnd);
}

void Win32Backend::ApplyFocus(FormWindow& window) {
  ui::TControl* focused = window.form->FocusedControl();
  Native* native = focused != nullptr ? Find(*focused) : nullptr;
  if (native == nullptr) {
    // The focus left the controls: the window itself keeps the keyboard.
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(window.hwnd, focus)) SetFocus(window.hwnd);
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
      if (control.Kind() == ui::ComponentKind::ListView) {
        ShowRowSelection(native);
      } else {
        ShowSelection(native);
      }
      break;
    case ui::Property::Caption:
      if (control.Kind() == ui::ComponentKind::Label) {
        SetWindowTextW(native.hwnd, Wide(static_cast<ui::TLabel&>(control).Caption()).c_str());
        PlaceControl(native);
      } else if (control.Kind() == ui::ComponentKind::SpeedButton) {
        SetWindowTextW(native.hwnd, Wide(static_cast<ui::TSpeedButton&>(control).Caption()).c_str());
      } else if (control.Kind() == ui::ComponentKind::Button) {
        SetWindowTextW(native.hwnd, Wide(static_cast<ui::TButton&>(control).Caption()).c_str());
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
    case ui::Property::ItemIndex:
      ShowItemIndex(native);
      break;
    case ui::Property::Items:
      if (control.Kind() == ui::ComponentKind::ListView) {
        ShowRows(native);
      } else {
        ShowItems(native, index);
      }
      break;
    case ui::Property::Columns:
      ShowColumns(native);
      ShowRows(native);  // the rows' texts follow the columns
      break;
    case ui::Property::Bounds:
      PlaceControl(native);
      break;
    case ui::Property::Font:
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
  // A new text in a combo box may clear its list's current entry.
  if (native.control->Kind() == ui::ComponentKind::ComboBox) ShowItemIndex(native);
}

void Win32Backend::ShowItemIndex(Native& native) {
  auto& combo = static_cast<ui::TComboBox&>(*native.control);
  const int index = combo.ItemIndex();
  if (native.list != nullptr) {
    // The list itself, so that the box's text stays (CB_SETCURSEL would put the entry's text
    // into it, or empty it for none). The box's own text changes select the entry the text
    // begins with, or none: the model's entry is put back after each, the list's caret with
    // it, where the mouse wheel and the open list go on from.
    if (SendMessageW(native.list, LB_GETCURSEL, 0, 0) != index)
      SendMessageW(native.list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (index >= 0 && SendMessageW(native.list, LB_GETCARETINDEX, 0, 0) != index)
      SendMessageW(native.list, LB_SETCARETINDEX, static_cast<WPARAM>(index), FALSE);
    return;
  }
  // Without its list's window: CB_SETCURSEL, only where the box shows that entry already.
  const bool shows = index < 0 ? combo.Text().empty()
                               : static_cast<size_t>(index) < combo.Items().size() &&
                                     combo.Items()[static_cast<size_t>(index)] == combo.Text();
  if (!shows || SendMessageW(native.hwnd, CB_GETCURSEL, 0, 0) == index) return;
  SendMessageW(native.hwnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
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
  FitDroppedWidth(native);
  // Changing the list may touch the typed text: the model's text stays what is shown.
  ShowText(native);
}

void Win32Backend::ShowStatusText(Native& native) {
  const std::wstring text = Wide(static_cast<ui::TStatusBar&>(*native.control).SimpleText());
  SendMessageW(native.hwnd, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void Win32Backend::ShowColumns(Native& native) {
  while (SendMessageW(native.hwnd, LVM_DELETECOLUMN, 0, 0)) {
  }
  const auto& columns = static_cast<ui::TListView&>(*native.control).Columns();
  for (size_t i = 0; i < columns.size(); ++i) {
    std::wstring caption = Wide(columns[i].Caption);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | LVCF_FMT;
    column.fmt = columns[i].AlignRight ? LVCFMT_RIGHT : LVCFMT_LEFT;  // the first column is always left
    column.cx = ScalePixels(columns[i].Width, native.owner->Scale());
    column.pszText = caption.data();
    column.iSubItem = static_cast<int>(i);
    SendMessageW(native.hwnd, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }
}

void Win32Backend::ShowRows(Native& native, bool fitColumns) {
  const auto& rows = static_cast<ui::TListView&>(*native.control).Rows();
  SendMessageW(native.hwnd, WM_SETREDRAW, FALSE, 0);
  SendMessageW(native.hwnd, LVM_DELETEALLITEMS, 0, 0);
  for (size_t row = 0; row < rows.size(); ++row) {
    // The row with its first text, then the texts of the other columns.
    const size_t texts = std::max<size_t>(rows[row].size(), 1);
    for (size_t column = 0; column < texts; ++column) {
      std::wstring text = column < rows[row].size() ? Wide(rows[row][column]) : std::wstring();
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(row);
      item.iSubItem = static_cast<int>(column);
      item.pszText = text.data();
      if (column == 0) {
        SendMessageW(native.hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      } else {
        SendMessageW(native.hwnd, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
      }
    }
  }
  if (fitColumns) FitListColumns(native);
  SendMessageW(native.hwnd, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(native.hwnd, nullptr, TRUE);
  ShowRowSelection(native);
}

void Win32Backend::ShowRowSelection(Native& native) {
  const int index = static_cast<ui::TListView&>(*native.control).ItemIndex();
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  if (index < 0) {
    state.stateMask = LVIS_SELECTED;
    SendMessageW(native.hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    return;
  }
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(native.hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&state));
  SendMessageW(native.hwnd, LVM_SETSELECTIONMARK, 0, index);
  SendMessageW(native.hwnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
}

void Win32Backend::RebuildMenu() {
  ui::TMainMenu* menu = main_.form->Menu();
  SetMenu(main_.hwnd, menu != nullptr ? menu_.Build(*menu) : nullptr);
  menu_.DestroyOld();
  DrawMenuBar(main_.hwnd);
}

}  // namespace editor::win32
