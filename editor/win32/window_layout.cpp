// Layout: the controls' places and sizes and their fonts, from the model's 96-DPI numbers,
// scaled by the window's DPI and the form's content scale; the window's own size.
#include "editor/win32/win32_backend.h"

#include <commctrl.h>
#undef MessageBox

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "editor/win32/dpi.h"
#include "editor/win32/native_text.h"

namespace editor::win32 {
namespace {

// Entries the item box's list shows at once when dropped down.
constexpr int kDroppedItems = 9;

}  // namespace

void Win32Backend::Relayout(FormWindow& window) {
  Applying applying(*this);
  // New fonts first; the old ones go once no control uses them.
  std::unique_ptr<FontCache> old_fonts = std::move(window.fonts);
  window.fonts = std::make_unique<FontCache>();
  window.fitted.clear();  // its fonts belong to the old cache
  for (auto& entry : window.controls) ApplyFont(entry.second);
  for (auto& entry : window.controls) PlaceControl(entry.second);
  old_fonts.reset();
  // Controls that moved leave their old places behind: paint everything anew.
  RedrawWindow(window.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

void Win32Backend::ApplyFont(Native& native) {
  HFONT font = native.owner->fonts->Get(native.control->Font(), native.owner->Scale());
  // A hidden window paints nothing now; Relayout repaints everything at its end.
  SendMessageW(native.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), IsWindowVisible(native.owner->hwnd));
  if (native.control->Kind() == ui::ComponentKind::MaskEdit) SetEditMargins(native);
}

void Win32Backend::SetEditMargins(Native& native) {
  // A new font resets the margins: a narrow one on the left only, so the digits have room.
  SendMessageW(native.hwnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
               MAKELPARAM(ScalePixels(1, native.owner->Scale()), 0));
}

void Win32Backend::FitEditFont(Native& native) {
  // The boxes are sized for the digits of the layout's face. A stand-in face whose digits
  // are wider would scroll a full box out of sight, so the box takes the largest height (down
  // to four fifths of its own) at which as many digits as it takes fit.
  FormWindow& window = *native.owner;
  const double scale = window.Scale();
  const ui::TFont& font = native.control->Font();
  if (!window.fonts->IsStandIn(font)) return;
  const int max_length = static_cast<ui::TTextControl&>(*native.control).MaxLength();
  if (max_length <= 0) return;
  RECT client{};
  GetClientRect(native.hwnd, &client);
  // Less the left margin, the edit's own inset of one pixel and the caret.
  const int room = client.right - ScalePixels(1, scale) - 2;
  const std::wstring digits(static_cast<size_t>(max_length), L'0');
  const int wanted = ScalePixels(font.Height, scale);
  const int smallest = ScalePixels(font.Height, scale * 0.8);
  // Boxes alike in font, length and width take the same height: measured once per layout.
  const FitKey key{font.Name, wanted, max_length, room};
  HFONT chosen = nullptr;
  if (auto known = window.fitted.find(key); known != window.fitted.end()) {
    chosen = known->second;
  } else {
    HDC dc = GetDC(native.hwnd);
    if (dc == nullptr) return;
    chosen = window.fonts->Get(font, scale);
    const int step = wanted < 0 ? 1 : -1;
    for (int height = wanted; height != 0 && std::abs(height) >= std::abs(smallest); height += step) {
      HFONT candidate = window.fonts->GetHeight(font, height);
      HGDIOBJ old = SelectObject(dc, candidate);
      SIZE extent{};
      const bool measured = GetTextExtentPoint32W(dc, digits.c_str(), max_length, &extent);
      SelectObject(dc, old);
      chosen = candidate;
      if (measured && extent.cx <= room) break;
    }
    ReleaseDC(native.hwnd, dc);
    window.fitted[key] = chosen;
  }
  SendMessageW(native.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), IsWindowVisible(window.hwnd));
  SetEditMargins(native);
  // The box scrolled its text for the former font: from the start again, then the caret.
  SendMessageW(native.hwnd, EM_SETSEL, 0, 0);
  ShowSelection(native);
}

void Win32Backend::PlaceControl(Native& native) {
  const ui::TControl& control = *native.control;
  const double scale = native.owner->Scale();
  if (control.Kind() == ui::ComponentKind::StatusBar) {
    // Docked along the bottom edge: it places itself when told the parent's size changed.
    SendMessageW(native.hwnd, WM_SIZE, 0, 0);
    return;
  }
  const int left = ScalePixels(control.Left(), scale);
  const int top = ScalePixels(control.Top(), scale);
  int width = ScalePixels(control.Left() + control.Width(), scale) - left;
  int height = ScalePixels(control.Top() + control.Height(), scale) - top;
  if (control.Kind() == ui::ComponentKind::Shape) height = std::max(height, 1);

  if (control.Kind() == ui::ComponentKind::Label && static_cast<const ui::TLabel&>(control).AutoSize()) {
    // A label that sizes itself to its caption: never narrower than the caption's text.
    const std::wstring text = Wide(static_cast<const ui::TLabel&>(control).Caption());
    if (HDC dc = GetDC(native.hwnd)) {
      HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(native.hwnd, WM_GETFONT, 0, 0)));
      SIZE extent{};
      if (GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent)) {
        width = std::max(width, static_cast<int>(extent.cx));
        height = std::max(height, static_cast<int>(extent.cy));
      }
      SelectObject(dc, old);
      ReleaseDC(native.hwnd, dc);
    }
  }

  if (control.Kind() == ui::ComponentKind::ComboBox) {
    // The closed box is `height` tall and its list drops below it. (The list keeps the
    // height of its font's lines: ItemHeight counts for owner-drawn lists only.)
    const int item_height = static_cast<int>(SendMessageW(native.hwnd, CB_GETITEMHEIGHT, 0, 0));
    const int list_height = kDroppedItems * std::max(item_height, 1) + 2;
    SetWindowPos(native.hwnd, nullptr, left, top, width, height + list_height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // The closed height follows the height of the selection field, which systems count
    // differently: step it until the box has the height wanted.
    int field = static_cast<int>(SendMessageW(native.hwnd, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    for (int attempt = 0; attempt < 4; ++attempt) {
      RECT closed{};
      GetWindowRect(native.hwnd, &closed);
      const int difference = height - (closed.bottom - closed.top);
      if (difference == 0 || field + difference <= 0) break;
      field += difference;
      SendMessageW(native.hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
    return;
  }
  // While the window is hidden nothing needs painting; Relayout repaints everything at its end.
  const UINT quiet = IsWindowVisible(native.owner->hwnd) ? 0 : SWP_NOREDRAW | SWP_NOCOPYBITS;
  SetWindowPos(native.hwnd, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE | quiet);
  if (control.Kind() == ui::ComponentKind::MaskEdit) FitEditFont(native);
  // The columns share the list's width in its font.
  if (control.Kind() == ui::ComponentKind::ListView) FitListColumns(native);
}

void Win32Backend::FitListColumns(Native& native) {
  // The columns' 96-DPI widths at the form's scale, as far as their texts fit: the widths
  // are meant for the layout's face, and a stand-in face may write wider. A column is never
  // narrower than its widest text; what a wider column needs is taken from the room other
  // columns have beyond their texts, the last first, and the list scrolls sideways only
  // where that is not enough.
  const auto& columns = static_cast<const ui::TListView&>(*native.control).Columns();
  std::vector<int> texts, widths;
  int total = 0;
  for (size_t i = 0; i < columns.size(); ++i) {
    SendMessageW(native.hwnd, LVM_SETCOLUMNWIDTH, i, LVSCW_AUTOSIZE);
    texts.push_back(static_cast<int>(SendMessageW(native.hwnd, LVM_GETCOLUMNWIDTH, i, 0)));
    widths.push_back(std::max(texts.back(), ScalePixels(columns[i].Width, native.owner->Scale())));
    total += widths.back();
  }
  RECT client{};
  GetClientRect(native.hwnd, &client);
  for (size_t i = columns.size(); i-- > 0 && total > client.right;) {
    const int given = std::min(total - static_cast<int>(client.right), widths[i] - texts[i]);
    widths[i] -= given;
    total -= given;
  }
  for (size_t i = 0; i < columns.size(); ++i) SendMessageW(native.hwnd, LVM_SETCOLUMNWIDTH, i, widths[i]);
}

void Win32Backend::OnDpiChanged(FormWindow& window, UINT dpi, const RECT& suggested) {
  window.dpi = dpi;
  Relayout(window);
  {
    // Where the system suggests; the size is the form's at the new DPI.
    Applying applying(*this);
    SetWindowPos(window.hwnd, nullptr, suggested.left, suggested.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ApplyFormSize(window);
}

void Win32Backend::ApplyFormSize(FormWindow& window) {
  if (window.hwnd == nullptr || window.form == nullptr) return;
  Applying applying(*this);
  const double factor = window.dpi / 96.0;
  const int width = ScalePixels(window.form->Width(), factor);
  const int height = ScalePixels(window.form->Height(), factor);
  RECT now{};
  GetWindowRect(window.hwnd, &now);
  if (now.right - now.left == width && now.bottom - now.top == height) return;
  SetWindowPos(window.hwnd, nullptr, 0, 0, width, height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Backend::CenterOnWorkArea(HWND target, HWND reference) {
  RECT window{};
  GetWindowRect(target, &window);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  RECT area{};
  if (GetMonitorInfoW(MonitorFromWindow(reference, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
    area = monitor.rcWork;
  } else {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  }
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  const int left = std::max(area.left, area.left + (area.right - area.left - width) / 2);
  const int top = std::max(area.top, area.top + (area.bottom - area.top - height) / 2);
  SetWindowPos(target, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace editor::win32
