// Layout: the controls' places and sizes and their fonts, from the model's 96-DPI numbers,
// scaled by the window's DPI and the form's content scale; the window's own size.
#include "editor/win32/win32_backend.h"

#include <commctrl.h>
#undef MessageBox

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "editor/win32/dpi.h"
#include "editor/win32/menu_bar_rows.h"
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
  for (auto& entry : window.controls) {
    MoveControl(entry.second);
    FitToPlace(entry.second);
  }
  old_fonts.reset();
  // Controls that moved leave their old places behind: paint everything anew.
  RedrawWindow(window.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

RECT Win32Backend::BoundsOf(const FormWindow& window, const ui::TControl& control) {
  const double scale = window.Scale();
  RECT bounds{};
  bounds.left = ScalePixels(control.Left(), scale);
  bounds.top = ScalePixels(control.Top(), scale);
  bounds.right = ScalePixels(control.Left() + control.Width(), scale);
  bounds.bottom = ScalePixels(control.Top() + control.Height(), scale);
  if (control.Kind() == ui::ComponentKind::Shape) bounds.bottom = std::max(bounds.bottom, bounds.top + 1);

  if (control.Kind() == ui::ComponentKind::Label && static_cast<const ui::TLabel&>(control).AutoSize()) {
    // A label that sizes itself to its caption: never narrower than the caption's text.
    const std::wstring text = Wide(static_cast<const ui::TLabel&>(control).Caption());
    const SIZE extent = TextExtent(window.fonts->Get(control.Font(), scale), text);
    bounds.right = std::max(bounds.right, bounds.left + extent.cx);
    bounds.bottom = std::max(bounds.bottom, bounds.top + extent.cy);
  }
  if (control.Kind() == ui::ComponentKind::ComboBox) {
    // The window of a drop-down box holds its list too, below the closed box. (The list's
    // lines are as tall as its font's: ItemHeight counts for owner-drawn lists only.)
    const SIZE line = TextExtent(window.fonts->Get(control.Font(), scale), L"");
    bounds.bottom += kDroppedItems * std::max(static_cast<int>(line.cy), 1) + 2;
  }
  return bounds;
}

SIZE Win32Backend::TextExtent(HFONT font, const std::wstring& text) {
  SIZE extent{};
  if (measure_dc_ == nullptr) measure_dc_ = CreateCompatibleDC(nullptr);
  if (measure_dc_ == nullptr) return extent;
  HGDIOBJ old = SelectObject(measure_dc_, font);
  TEXTMETRICW metrics{};
  if (text.empty()) {
    if (GetTextMetricsW(measure_dc_, &metrics)) extent.cy = metrics.tmHeight;
  } else if (!GetTextExtentPoint32W(measure_dc_, text.c_str(), static_cast<int>(text.size()), &extent)) {
    extent = SIZE{};
  }
  SelectObject(measure_dc_, old);
  return extent;
}

void Win32Backend::MoveControl(Native& native) {
  // Docked along the bottom edge, the status bar places itself (FitToPlace).
  if (native.control->Kind() == ui::ComponentKind::StatusBar) return;
  const RECT bounds = BoundsOf(*native.owner, *native.control);
  // While the window is hidden nothing needs painting; Relayout repaints everything at its end.
  const UINT quiet = IsWindowVisible(native.owner->hwnd) ? 0 : SWP_NOREDRAW | SWP_NOCOPYBITS;
  SetWindowPos(native.hwnd, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
               bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE | quiet);
}

void Win32Backend::FitToPlace(Native& native) {
  FormWindow& window = *native.owner;
  const ui::TControl& control = *native.control;
  // A hidden window paints nothing now; it is painted whole when shown.
  const BOOL redraw = IsWindowVisible(window.hwnd);
  if (control.Kind() == ui::ComponentKind::MaskEdit) {
    FitEditFont(native);
  } else if (control.Kind() == ui::ComponentKind::ComboBox) {
    FitComboFont(native);
  } else {
    SendMessageW(native.hwnd, WM_SETFONT,
                 reinterpret_cast<WPARAM>(window.fonts->Get(control.Font(), window.Scale())), redraw);
  }
  switch (control.Kind()) {
    case ui::ComponentKind::StatusBar:
      // It takes its height from the font and its place from the window, when told of a size.
      SendMessageW(native.hwnd, WM_SIZE, 0, 0);
      break;
    case ui::ComponentKind::ComboBox: {
      // The closed height follows the height of the selection field, which systems count
      // differently: step it until the box has the height wanted.
      const int height = ScalePixels(control.Top() + control.Height(), window.Scale()) -
                         ScalePixels(control.Top(), window.Scale());
      int field = static_cast<int>(SendMessageW(native.hwnd, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
      for (int attempt = 0; attempt < 4; ++attempt) {
        RECT closed{};
        GetWindowRect(native.hwnd, &closed);
        const int difference = height - (closed.bottom - closed.top);
        if (difference == 0 || field + difference <= 0) break;
        field += difference;
        SendMessageW(native.hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
      }
      FitDroppedWidth(native);
      break;
    }
    case ui::ComponentKind::ListView:
      // The columns share the list's width in its font.
      FitListColumns(native);
      break;
    default:
      break;
  }
}

void Win32Backend::SetEditMargins(Native& native) {
  // A new font resets the margins: a narrow one on the left only, so the digits have room.
  SendMessageW(native.hwnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
               MAKELPARAM(ScalePixels(1, native.owner->Scale()), 0));
}

void Win32Backend::FitEditFont(Native& native) {
  // The boxes are sized for the digits of the layout's face. A stand-in face whose digits
  // are wider would scroll a full box out of sight, so the boxes take the largest height (down
  // to four fifths of their own) at which as many digits as each takes fit. Every box of the
  // window in one font takes that same height: boxes of one width whose pixels round
  // differently at their places would otherwise show digits of two sizes side by side.
  FormWindow& window = *native.owner;
  const double scale = window.Scale();
  const ui::TFont& font = native.control->Font();
  HFONT chosen = window.fonts->Get(font, scale);
  const int max_length = static_cast<ui::TTextControl&>(*native.control).MaxLength();
  if (window.fonts->IsStandIn(font) && max_length > 0) {
    const int wanted = ScalePixels(font.Height, scale);
    const int smallest = ScalePixels(font.Height, scale * 0.8);
    const FitKey key{font.Name, wanted, 0, 0};  // measured once per layout
    if (auto known = window.fitted.find(key); known != window.fitted.end()) {
      chosen = known->second;
    } else {
      // The frame a box has around its text, the same for all of them.
      RECT outer{}, client{};
      GetWindowRect(native.hwnd, &outer);
      GetClientRect(native.hwnd, &client);
      const int frame = (outer.right - outer.left) - client.right;
      struct Box {
        std::wstring digits;
        int room;
      };
      std::vector<Box> boxes;
      for (ui::TControl* control : window.form->Controls()) {
        if (control->Kind() != ui::ComponentKind::MaskEdit || control->Font() != font) continue;
        const int length = static_cast<ui::TTextControl&>(*control).MaxLength();
        if (length <= 0) continue;
        // Its width before rounding, less the frame, the left margin, the edit's own inset of
        // one pixel and the caret.
        const int width = static_cast<int>(std::floor(control->Width() * scale));
        boxes.push_back({std::wstring(static_cast<size_t>(length), L'0'), width - frame - ScalePixels(1, scale) - 2});
      }
      const int step = wanted < 0 ? 1 : -1;
      for (int height = wanted; height != 0 && std::abs(height) >= std::abs(smallest); height += step) {
        chosen = window.fonts->GetHeight(font, height);
        if (std::all_of(boxes.begin(), boxes.end(),
                        [&](const Box& box) { return TextExtent(chosen, box.digits).cx <= box.room; }))
          break;
      }
      window.fitted[key] = chosen;
    }
  }
  const auto former = reinterpret_cast<HFONT>(SendMessageW(native.hwnd, WM_GETFONT, 0, 0));
  if (former == chosen) return;
  SendMessageW(native.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), IsWindowVisible(window.hwnd));
  SetEditMargins(native);
  if (former == nullptr) return;  // a box just made: nothing scrolled yet
  // The box scrolled its text for the former font: from the start again, then the caret.
  SendMessageW(native.hwnd, EM_SETSEL, 0, 0);
  ShowSelection(native);
}

void Win32Backend::FitComboFont(Native& native) {
  FormWindow& window = *native.owner;
  const auto& combo = static_cast<const ui::TComboBox&>(*native.control);
  const double scale = window.Scale();
  const int wanted = ScalePixels(combo.Font().Height, scale);
  std::vector<std::wstring> texts;
  for (const std::string& text : combo.ShownWhole()) texts.push_back(Wide(text));
  // Down from its own height, one pixel a step, to half of it at most.
  const int step = wanted < 0 ? 1 : -1;
  for (int height = wanted;; height += step) {
    HFONT font = height == wanted ? window.fonts->Get(combo.Font(), scale) : window.fonts->GetHeight(combo.Font(), height);
    if (reinterpret_cast<HFONT>(SendMessageW(native.hwnd, WM_GETFONT, 0, 0)) != font)
      SendMessageW(native.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (native.edit == nullptr) break;
    // A new font resets the margins: narrow ones, a pixel on either side of the text.
    const int margin = ScalePixels(1, scale);
    SendMessageW(native.edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(margin, margin));
    RECT field{};
    SendMessageW(native.edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&field));
    // Room for the caret after the last character too.
    const int room = (field.right - field.left) - 1;
    const bool fits = std::all_of(texts.begin(), texts.end(),
                                  [&](const std::wstring& text) { return TextExtent(font, text).cx <= room; });
    if (fits || std::abs(height + step) * 2 < std::abs(wanted)) break;
  }
  if (IsWindowVisible(window.hwnd)) InvalidateRect(native.hwnd, nullptr, TRUE);
}

void Win32Backend::FitDroppedWidth(Native& native) {
  const auto font = reinterpret_cast<HFONT>(SendMessageW(native.hwnd, WM_GETFONT, 0, 0));
  if (font == nullptr) return;  // a box being made: fitted once it has its font
  RECT box{};
  GetWindowRect(native.hwnd, &box);
  int widest = 0;
  for (const std::string& item : static_cast<ui::TComboBox&>(*native.control).Items())
    widest = std::max(widest, static_cast<int>(TextExtent(font, Wide(item)).cx));
  // The entry's own inset on both sides, the list's border, and its scroll bar.
  const double scale = native.owner->Scale();
  const int width = widest + ScalePixels(8, scale) + 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL);
  SendMessageW(native.hwnd, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(std::max<LONG>(width, box.right - box.left)), 0);
}

void Win32Backend::PlaceControl(Native& native) {
  MoveControl(native);
  FitToPlace(native);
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
  if (now.right - now.left != width || now.bottom - now.top != height + MenuRowsBelowFirst(window.hwnd))
    SetWindowPos(window.hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // At this width the menu bar may wrap onto more rows, which would take their height from the
  // controls at the bottom: the window grows by them, so that its inside keeps the form's size.
  if (const int extra = MenuRowsBelowFirst(window.hwnd); extra > 0) {
    GetWindowRect(window.hwnd, &now);
    if (now.bottom - now.top != height + extra)
      SetWindowPos(window.hwnd, nullptr, 0, 0, width, height + extra, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

POINT Win32Backend::CentredOnWorkArea(SIZE size, HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  RECT area{};
  if (monitor != nullptr && GetMonitorInfoW(monitor, &info)) {
    area = info.rcWork;
  } else {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  }
  return POINT{std::max(area.left, area.left + (area.right - area.left - size.cx) / 2),
               std::max(area.top, area.top + (area.bottom - area.top - size.cy) / 2)};
}

void Win32Backend::CenterOnWorkArea(HWND target, HWND reference) {
  RECT window{};
  GetWindowRect(target, &window);
  const POINT place = CentredOnWorkArea(SIZE{window.right - window.left, window.bottom - window.top},
                                        MonitorFromWindow(reference, MONITOR_DEFAULTTOPRIMARY));
  if (place.x == window.left && place.y == window.top) return;  // made there already
  SetWindowPos(target, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace editor::win32
