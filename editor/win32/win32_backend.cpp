#include "editor/win32/win32_backend.h"

#include <commctrl.h>
#include <imm.h>
#undef MessageBox

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <vector>

#include "base/text_encoding.h"
#include "editor/form/ufb_edit.h"
#include "editor/win32/dpi.h"
#include "editor/win32/native_dialogs.h"

#include "editor/resources/resource_ids.h"

namespace editor::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"TForm1";
// Posted to the main window: bring the native keyboard focus to the model's focused control.
constexpr UINT kSyncFocusMessage = WM_APP + 1;
// Entries the item box's list shows at once when dropped down.
constexpr int kDroppedItems = 9;

std::wstring Wide(const std::string& sjis) { return base::WideFromSjis(sjis); }

std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
  const int got = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(std::max(got, 0)));
  return text;
}

// UTF-16 units of the first `bytes` bytes of a Shift-JIS text.
int WideOffset(const std::string& sjis, size_t bytes) {
  return static_cast<int>(Wide(sjis.substr(0, std::min(bytes, sjis.size()))).size());
}

// Shift-JIS bytes of the first `units` UTF-16 units of a text.
size_t SjisOffset(const std::wstring& wide, size_t units) {
  return base::SjisFromWide(std::wstring_view(wide).substr(0, std::min(units, wide.size()))).size();
}

// The order in which the controls are made, which is also the order of the Tab key and of
// painting (first made lies on top): tab stops in tab order, then the other controls, and
// the labels last, beneath everything they may overlap.
int CreationRank(const ui::TControl& control) {
  if (control.TabStop()) return 0;
  if (control.Kind() == ui::ComponentKind::Label) return 2;
  return 1;
}

}  // namespace

Win32Backend::Win32Backend(ui::TApplication& application, HINSTANCE instance)
    : application_(application), instance_(instance) {
  application_.SetBackend(this);
  face_brush_ = GetSysColorBrush(COLOR_BTNFACE);
}

Win32Backend::~Win32Backend() {
  DestroyWindows();
  if (application_.GetBackend() == this) application_.SetBackend(nullptr);
}

void Win32Backend::DestroyWindows() {
  form_ = nullptr;  // nothing reaches the model any more
  if (main_ != nullptr && IsWindow(main_)) DestroyWindow(main_);
  main_ = nullptr;
  natives_.clear();
  by_window_.clear();
}

void Win32Backend::RegisterWindowClass() {
  WNDCLASSEXW wc{};
  if (GetClassInfoExW(instance_, kWindowClass, &wc)) return;
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = MainProc;
  wc.hInstance = instance_;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = kWindowClass;
  wc.hIcon = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_FB_EDIT), IMAGE_ICON, 0, 0,
                                           LR_DEFAULTSIZE | LR_SHARED));
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_FB_EDIT), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  if (wc.hIcon == nullptr) wc.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  RegisterClassExW(&wc);
}

// --- Building ---------------------------------------------------------------------------

void Win32Backend::CreateWindows(ui::TForm& form) {
  Applying applying(*this);
  form_ = &form;
  RegisterWindowClass();

  // A tool window with a sizing border, a caption and the close button; WS_EX_APPWINDOW
  // gives it a button in the task bar all the same.
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
  const DWORD ex_style = WS_EX_TOOLWINDOW | WS_EX_APPWINDOW;
  main_ = CreateWindowExW(ex_style, kWindowClass, Wide(form.Caption()).c_str(), style,
                          CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, nullptr, nullptr, instance_, this);
  if (main_ == nullptr) {
    form_ = nullptr;
    throw std::runtime_error("CreateWindowEx failed for the main window (error " +
                             std::to_string(GetLastError()) + ")");
  }
  dpi_ = DpiForWindow(main_);
  mode_ratio_ = ModeRatio();
  fonts_ = std::make_unique<FontCache>();

  if (form.Menu() != nullptr) SetMenu(main_, menu_.Build(*form.Menu()));

  std::vector<ui::TControl*> controls = form.Controls();
  std::stable_sort(controls.begin(), controls.end(), [](ui::TControl* a, ui::TControl* b) {
    const int ra = CreationRank(*a), rb = CreationRank(*b);
    if (ra != rb) return ra < rb;
    return ra == 0 && a->TabOrder() < b->TabOrder();
  });
  for (ui::TControl* control : controls) CreateControl(*control);

  Relayout();
  ApplyFormSize(true);
}

void Win32Backend::CreateControl(ui::TControl& control) {
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  if (control.Visible()) style |= WS_VISIBLE;
  if (control.TabStop()) style |= WS_TABSTOP;
  DWORD ex_style = 0;
  const wchar_t* window_class = nullptr;
  std::wstring text;

  switch (control.Kind()) {
    case ui::ComponentKind::MaskEdit:
      window_class = L"EDIT";
      style |= ES_AUTOHSCROLL | ES_LEFT;
      ex_style |= WS_EX_CLIENTEDGE;
      text = Wide(static_cast<ui::TTextControl&>(control).Text());
      break;
    case ui::ComponentKind::ComboBox:
      window_class = L"COMBOBOX";
      style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;
      break;
    case ui::ComponentKind::UpDown:
      window_class = UPDOWN_CLASSW;
      style &= ~static_cast<DWORD>(WS_TABSTOP);
      style |= UDS_ARROWKEYS;  // no buddy, no wrap: the model steps and clamps
      break;
    case ui::ComponentKind::SpeedButton:
      window_class = L"BUTTON";
      style &= ~static_cast<DWORD>(WS_TABSTOP);
      style |= BS_PUSHLIKE | BS_CHECKBOX;  // not automatic: the model says which is down
      text = Wide(static_cast<ui::TSpeedButton&>(control).Caption());
      break;
    case ui::ComponentKind::Button:
      window_class = L"BUTTON";
      style |= BS_PUSHBUTTON;
      text = Wide(static_cast<ui::TButton&>(control).Caption());
      break;
    case ui::ComponentKind::Label:
      window_class = L"STATIC";
      style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX;
      text = Wide(static_cast<ui::TLabel&>(control).Caption());
      break;
    case ui::ComponentKind::Shape:
      // Painted black through WM_CTLCOLORSTATIC: the one-pixel pen fills a line this thin.
      window_class = L"STATIC";
      style |= SS_LEFT | SS_NOPREFIX;
      break;
    case ui::ComponentKind::StatusBar:
      window_class = STATUSCLASSNAMEW;
      style |= CCS_BOTTOM;
      break;
    default:
      return;  // nothing on screen
  }

  HWND hwnd = CreateWindowExW(ex_style, window_class, text.c_str(), style, 0, 0, 0, 0, main_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.Id())),
                              instance_, nullptr);
  if (hwnd == nullptr) {
    throw std::runtime_error("CreateWindowEx failed for " + control.Name() + " (error " +
                             std::to_string(GetLastError()) + ")");
  }
  Native native;
  native.control = &control;
  native.hwnd = hwnd;
  if (!control.Enabled()) EnableWindow(hwnd, FALSE);

  switch (control.Kind()) {
    case ui::ComponentKind::MaskEdit:
      native.edit = hwnd;
      break;
    case ui::ComponentKind::ComboBox: {
      COMBOBOXINFO info{};
      info.cbSize = sizeof info;
      if (GetComboBoxInfo(hwnd, &info)) native.edit = info.hwndItem;
      if (native.edit == nullptr) native.edit = FindWindowExW(hwnd, nullptr, L"Edit", nullptr);
      // The combo box itself: a click on its arrow moves the focus too.
      SetWindowSubclass(hwnd, TextProc, 1, reinterpret_cast<DWORD_PTR>(this));
      break;
    }
    case ui::ComponentKind::StatusBar: {
      int right_edges[] = {-1};  // one part across the whole width
      SendMessageW(hwnd, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(right_edges));
      break;
    }
    default:
      break;
  }
  if (native.edit != nullptr) {
    SetWindowSubclass(native.edit, TextProc, 1, reinterpret_cast<DWORD_PTR>(this));
    if (static_cast<ui::TTextControl&>(control).ImeMode() == ui::TImeMode::imDisable) {
      ImmAssociateContextEx(native.edit, nullptr, 0);
      if (native.edit != hwnd) ImmAssociateContextEx(hwnd, nullptr, 0);
    }
  }
  natives_[&control] = native;
  by_window_[hwnd] = &control;
  if (native.edit != nullptr) by_window_[native.edit] = &control;

  // The model's state as a change would show it.
  Native& stored = natives_[&control];
  switch (control.Kind()) {
    case ui::ComponentKind::ComboBox:
      ShowItems(stored, -1);
      break;
    case ui::ComponentKind::StatusBar:
      ShowStatusText(stored);
      break;
    case ui::ComponentKind::UpDown:
      ControlChanged(stored, ui::Property::Range, -1);
      break;
    case ui::ComponentKind::SpeedButton:
      ControlChanged(stored, ui::Property::Down, -1);
      break;
    default:
      break;
  }
}

Win32Backend::Native* Win32Backend::Find(const ui::TObject* object) {
  auto it = natives_.find(object);
  return it == natives_.end() ? nullptr : &it->second;
}

Win32Backend::Native* Win32Backend::FindByWindow(HWND window) {
  auto it = by_window_.find(window);
  return it == by_window_.end() ? nullptr : Find(it->second);
}

// --- Layout -----------------------------------------------------------------------------

double Win32Backend::ModeRatio() const {
  // The large window mode shows everything larger by the ratio of the two mode widths.
  if (form_ != nullptr && form_->Width() == kLargeFontWidth && form_->Height() == kLargeFontHeight) {
    return static_cast<double>(kLargeFontWidth) / kSmallFontWidth;
  }
  return 1.0;
}

void Win32Backend::Relayout() {
  Applying applying(*this);
  // New fonts first; the old ones go once no control uses them.
  std::unique_ptr<FontCache> old_fonts = std::move(fonts_);
  fonts_ = std::make_unique<FontCache>();
  fitted_.clear();  // its fonts belong to the old cache
  for (auto& entry : natives_) ApplyFont(entry.second);
  for (auto& entry : natives_) PlaceControl(entry.second);
  old_fonts.reset();
  // Controls that moved leave their old places behind: paint everything anew.
  RedrawWindow(main_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

void Win32Backend::ApplyFont(Native& native) {
  HFONT font = fonts_->Get(native.control->Font(), Scale());
  // A hidden window paints nothing now; Relayout repaints everything at its end.
  SendMessageW(native.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), IsWindowVisible(main_));
  if (native.control->Kind() == ui::ComponentKind::MaskEdit) SetEditMargins(native);
}

void Win32Backend::SetEditMargins(Native& native) {
  // A new font resets the margins: a narrow one on the left only, so the digits have room.
  SendMessageW(native.hwnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
               MAKELPARAM(ScalePixels(1, Scale()), 0));
}

void Win32Backend::FitEditFont(Native& native) {
  // The boxes are sized for the digits of the layout's face. A stand-in face whose digits
  // are wider would scroll a full box out of sight, so the box takes the largest height (down
  // to four fifths of its own) at which as many digits as it takes fit.
  const ui::TFont& font = native.control->Font();
  if (!fonts_->IsStandIn(font)) return;
  const int max_length = static_cast<ui::TTextControl&>(*native.control).MaxLength();
  if (max_length <= 0) return;
  RECT client{};
  GetClientRect(native.hwnd, &client);
  // Less the left margin, the edit's own inset of one pixel and the caret.
  const int room = client.right - ScalePixels(1, Scale()) - 2;
  const std::wstring digits(static_cast<size_t>(max_length), L'0');
  const int wanted = ScalePixels(font.Height, Scale());
  const int smallest = ScalePixels(font.Height, Scale() * 0.8);
  // Boxes alike in font, length and width take the same height: measured once per layout.
  const FitKey key{font.Name, wanted, max_length, room};
  HFONT chosen = nullptr;
  if (auto known = fitted_.find(key); known != fitted_.end()) {
    chosen = known->second;
  } else {
    HDC dc = GetDC(native.hwnd);
    if (dc == nullptr) return;
    chosen = fonts_->Get(font, Scale());
    const int step = wanted < 0 ? 1 : -1;
    for (int height = wanted; height != 0 && std::abs(height) >= std::abs(smallest); height += step) {
      HFONT candidate = fonts_->GetHeight(font, height);
      HGDIOBJ old = SelectObject(dc, candidate);
      SIZE extent{};
      const bool measured = GetTextExtentPoint32W(dc, digits.c_str(), max_length, &extent);
      SelectObject(dc, old);
      chosen = candidate;
      if (measured && extent.cx <= room) break;
    }
    ReleaseDC(native.hwnd, dc);
    fitted_[key] = chosen;
  }
  SendMessageW(native.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), IsWindowVisible(main_));
  SetEditMargins(native);
  // The box scrolled its text for the former font: from the start again, then the caret.
  SendMessageW(native.hwnd, EM_SETSEL, 0, 0);
  ShowSelection(native);
}

void Win32Backend::PlaceControl(Native& native) {
  const ui::TControl& control = *native.control;
  const double scale = Scale();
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
  const UINT quiet = IsWindowVisible(main_) ? 0 : SWP_NOREDRAW | SWP_NOCOPYBITS;
  SetWindowPos(native.hwnd, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE | quiet);
  if (control.Kind() == ui::ComponentKind::MaskEdit) FitEditFont(native);
}

void Win32Backend::ApplyFormSize(bool keep_position) {
  if (main_ == nullptr || form_ == nullptr) return;
  Applying applying(*this);
  const double factor = dpi_ / 96.0;
  const int width = ScalePixels(form_->Width(), factor);
  const int height = ScalePixels(form_->Height(), factor);
  RECT now{};
  GetWindowRect(main_, &now);
  if (now.right - now.left == width && now.bottom - now.top == height) return;
  SetWindowPos(main_, nullptr, 0, 0, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE | (keep_position ? SWP_NOMOVE : 0));
}

void Win32Backend::CenterOnWorkArea() {
  RECT window{};
  GetWindowRect(main_, &window);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  RECT area{};
  if (GetMonitorInfoW(MonitorFromWindow(main_, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
    area = monitor.rcWork;
  } else {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  }
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  const int left = std::max(area.left, area.left + (area.right - area.left - width) / 2);
  const int top = std::max(area.top, area.top + (area.bottom - area.top - height) / 2);
  SetWindowPos(main_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- Model -> native --------------------------------------------------------------------

void Win32Backend::Changed(ui::TObject& sender, ui::Property property, int index) {
  if (main_ == nullptr || form_ == nullptr) return;  // read whole when the windows are made
  Applying applying(*this);
  if (&sender == form_) {
    FormChanged(property);
    return;
  }
  if (auto* item = dynamic_cast<ui::TMenuItem*>(&sender)) {
    if (property == ui::Property::Menu)
      RebuildMenu();
    else
      MenuChanged(*item);
    return;
  }
  if (dynamic_cast<ui::TMainMenu*>(&sender) != nullptr) {
    RebuildMenu();
    return;
  }
  if (Native* native = Find(&sender)) ControlChanged(*native, property, index);
}

void Win32Backend::FormChanged(ui::Property property) {
  switch (property) {
    case ui::Property::Caption:
      SetWindowTextW(main_, Wide(form_->Caption()).c_str());
      break;
    case ui::Property::Bounds: {
      const double ratio = ModeRatio();
      if (ratio != mode_ratio_) {
        mode_ratio_ = ratio;
        Relayout();
      }
      ApplyFormSize(true);
      break;
    }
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
  Native* native = focused != nullptr ? Find(focused) : nullptr;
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
      if (auto* label = dynamic_cast<ui::TLabel*>(&control)) {
        SetWindowTextW(native.hwnd, Wide(label->Caption()).c_str());
        PlaceControl(native);
      } else if (auto* speed = dynamic_cast<ui::TSpeedButton*>(&control)) {
        SetWindowTextW(native.hwnd, Wide(speed->Caption()).c_str());
      } else if (auto* button = dynamic_cast<ui::TButton*>(&control)) {
        SetWindowTextW(native.hwnd, Wide(button->Caption()).c_str());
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

void Win32Backend::MenuChanged(ui::TMenuItem& item) {
  if (menu_.Update(item)) DrawMenuBar(main_);
}

void Win32Backend::RebuildMenu() {
  ui::TMainMenu* menu = form_->Menu();
  SetMenu(main_, menu != nullptr ? menu_.Build(*menu) : nullptr);
  menu_.DestroyOld();
  DrawMenuBar(main_);
}

// --- Modal things -----------------------------------------------------------------------

bool Win32Backend::RunFileDialog(ui::TFileDialog& dialog) {
  return editor::win32::RunFileDialog(main_, dialog);
}

int Win32Backend::MessageBox(const std::string& text, const std::string& title, unsigned flags) {
  return ShowMessageBox(main_, text, title, flags);
}

// --- Native -> model --------------------------------------------------------------------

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
    self->main_ = window;
  }
  if (self == nullptr || self->main_ != window) return DefWindowProcW(window, message, wparam, lparam);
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
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (header->code == UDN_DELTAPOS) {
        // The model steps the position; the native control is told the result.
        const auto* step = reinterpret_cast<const NMUPDOWN*>(lparam);
        Native* native = FindByWindow(header->hwndFrom);
        if (Reporting() && native != nullptr && step->iDelta != 0) {
          static_cast<ui::TUpDown&>(*native->control)
              .UserClickArrow(step->iDelta > 0 ? ui::TUDBtnType::btNext : ui::TUDBtnType::btPrev);
          PostMessageW(main_, kSyncFocusMessage, 0, 0);
        }
        return TRUE;  // cancel the native step
      }
      break;
    }
    case WM_CTLCOLORSTATIC: {
      Native* native = FindByWindow(reinterpret_cast<HWND>(lparam));
      if (native != nullptr && native->control->Kind() == ui::ComponentKind::Shape) {
        return reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH));
      }
      HDC dc = reinterpret_cast<HDC>(wparam);
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(face_brush_);
    }
    case WM_SIZE:
      for (auto& entry : natives_) {
        if (entry.second.control->Kind() == ui::ComponentKind::StatusBar) {
          SendMessageW(entry.second.hwnd, WM_SIZE, wparam, lparam);
        }
      }
      if (Reporting() && wparam != SIZE_MINIMIZED) ReportResize();
      return 0;
    case WM_DPICHANGED: {
      dpi_ = HIWORD(wparam);
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      Relayout();
      {
        // Where the system suggests; the size is the mode's at the new DPI.
        Applying applying(*this);
        SetWindowPos(main_, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      ApplyFormSize(true);
      return 0;
    }
    case WM_MENUSELECT:
      OnMenuSelect(wparam, lparam);
      return 0;
    case WM_ENTERMENULOOP:
      in_menu_loop_ = true;
      return 0;
    case WM_UNINITMENUPOPUP:
      // A pop-up closed (Esc) and the menu stays open: the highlight is back on the item
      // that opened it, which the system does not report as a selection of its own.
      if (Reporting() && in_menu_loop_ && form_->Menu() != nullptr) {
        if (ui::TMenuItem* opener = menu_.ItemOpening(reinterpret_cast<HMENU>(wparam))) {
          form_->Menu()->UserHighlight(opener);
        }
      }
      return 0;
    case WM_EXITMENULOOP:
      in_menu_loop_ = false;
      if (Reporting() && form_->Menu() != nullptr) form_->Menu()->UserCloseMenu();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE) PostMessageW(main_, kSyncFocusMessage, 0, 0);
      return 0;
    case WM_SETFOCUS:
      PostMessageW(main_, kSyncFocusMessage, 0, 0);
      return 0;
    case kSyncFocusMessage:
      SyncFocus();
      return 0;
    case WM_CLOSE:
      // The model decides; closing the form destroys the window. While a dialog or message
      // box of a command is open (the window disabled), a close from outside waits: the
      // command must not go on without its window.
      if (form_ != nullptr && IsWindowEnabled(main_)) form_->UserClose();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      const LRESULT result = DefWindowProcW(main_, message, wparam, lparam);
      SetWindowLongPtrW(main_, GWLP_USERDATA, 0);
      main_ = nullptr;
      natives_.clear();
      by_window_.clear();
      return result;
    }
    default:
      break;
  }
  return DefWindowProcW(main_, message, wparam, lparam);
}

void Win32Backend::OnCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam);
  const int code = HIWORD(wparam);
  if (lparam == 0) {
    // A menu command (the dialog manager's Enter and Esc commands find no item).
    if (code != 0 || !Reporting()) return;
    if (ui::TMenuItem* item = menu_.ItemById(id)) item->UserChoose();
    return;
  }
  if (!Reporting()) return;
  Native* native = FindByWindow(reinterpret_cast<HWND>(lparam));
  if (native == nullptr) return;
  ui::TControl& control = *native->control;
  switch (control.Kind()) {
    case ui::ComponentKind::MaskEdit:
      if (code == EN_CHANGE) ReportEdited(*native);
      if (code == EN_SETFOCUS) ReportFocus(*native);
      break;
    case ui::ComponentKind::ComboBox:
      if (code == CBN_EDITCHANGE) ReportEdited(*native);
      if (code == CBN_SETFOCUS) ReportFocus(*native);
      if (code == CBN_SELCHANGE) {
        const LRESULT index = SendMessageW(native->hwnd, CB_GETCURSEL, 0, 0);
        auto& combo = static_cast<ui::TComboBox&>(control);
        if (index != CB_ERR && static_cast<size_t>(index) < combo.Items().size()) {
          combo.UserChooseItem(static_cast<size_t>(index));
        }
      }
      break;
    case ui::ComponentKind::SpeedButton:
      if (code == BN_CLICKED) {
        static_cast<ui::TSpeedButton&>(control).UserPress();
        // A speed button takes no focus: give the keyboard back to the model's control.
        if (main_ != nullptr) PostMessageW(main_, kSyncFocusMessage, 0, 0);
      }
      break;
    case ui::ComponentKind::Button:
      if (code == BN_CLICKED) static_cast<ui::TButton&>(control).UserClick();
      break;
    default:
      break;
  }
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

void Win32Backend::ReportFocus(Native& native) {
  form_->UserFocus(native.control, mouse_focus_ ? ui::FocusCause::Mouse : ui::FocusCause::Keyboard);
}

void Win32Backend::ReportResize() {
  RECT now{};
  GetWindowRect(main_, &now);
  const double factor = 96.0 / dpi_;
  form_->UserResize(ScalePixels(now.right - now.left, factor), ScalePixels(now.bottom - now.top, factor));
  // The model answers with its own size; where rounding hid the difference from it, the
  // window is put back here.
  if (form_ != nullptr && main_ != nullptr) ApplyFormSize(true);
}

void Win32Backend::OnMenuSelect(WPARAM wparam, LPARAM lparam) {
  if (!Reporting() || form_->Menu() == nullptr) return;
  const UINT item = LOWORD(wparam);
  const UINT flags = HIWORD(wparam);
  HMENU menu = reinterpret_cast<HMENU>(lparam);
  ui::TMainMenu& main_menu = *form_->Menu();
  if (flags == 0xFFFF && menu == nullptr) {
    main_menu.UserCloseMenu();
    return;
  }
  ui::TMenuItem* highlighted = nullptr;
  if (!(flags & MF_SYSMENU)) {
    highlighted = (flags & MF_POPUP) ? menu_.ItemAt(menu, static_cast<int>(item))
                                     : menu_.ItemById(static_cast<int>(item));
  }
  main_menu.UserHighlight(highlighted);
}

void Win32Backend::SyncFocus() {
  if (!Reporting() || GetActiveWindow() != main_ || !IsWindowEnabled(main_)) return;
  ui::TControl* want = form_->FocusedControl();
  if (want == nullptr && !initial_focus_done_) {
    // When the window first comes up, the first control in tab order takes the keyboard.
    want = form_->NextTabControl();
  }
  initial_focus_done_ = true;
  Native* native = want != nullptr ? Find(want) : nullptr;
  HWND focus = GetFocus();
  if (native == nullptr) {
    if (focus == nullptr) SetFocus(main_);
    return;
  }
  if (focus == native->hwnd || (focus != nullptr && IsChild(native->hwnd, focus))) return;
  mouse_focus_ = false;
  SetFocus(native->hwnd);  // reported as a keyboard focus (the model ignores an equal one)
}

LRESULT CALLBACK Win32Backend::TextProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                        UINT_PTR, DWORD_PTR backend) {
  auto* self = reinterpret_cast<Win32Backend*>(backend);
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, TextProc, 1);
    return DefSubclassProc(window, message, wparam, lparam);
  }
  try {
    return self->OnTextMessage(window, message, wparam, lparam);
  } catch (const std::exception& e) {
    self->ShowError(SjisErrorText(e).c_str());
  } catch (...) {
    self->ShowError("unknown error");
  }
  return 0;
}

LRESULT Win32Backend::OnTextMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Native* native = FindByWindow(window);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A click moves the focus here by the mouse: the box does not select its whole text.
      mouse_focus_ = true;
      const LRESULT result = DefSubclassProc(window, message, wparam, lparam);
      mouse_focus_ = false;
      return result;
    }
    case WM_CHAR:
      if (native != nullptr && window == native->edit && Reporting() &&
          !AcceptChar(*native, static_cast<wchar_t>(wparam))) {
        MessageBeep(MB_OK);
        return 0;
      }
      break;
    case WM_PASTE:
      if (native != nullptr && window == native->edit && Reporting()) {
        Paste(*native);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wparam, lparam);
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

}  // namespace editor::win32
