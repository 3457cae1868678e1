// Building the windows: the main window from the form, one native control per model control
// (with the model's id), and finding them again from either side.
#include "editor/win32/win32_backend.h"

#include <commctrl.h>
#include <imm.h>
#undef MessageBox

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "editor/resources/resource_ids.h"
#include "editor/win32/dpi.h"
#include "editor/win32/hand_over.h"
#include "editor/win32/native_text.h"
#include "editor/win32/system_colors.h"

namespace editor::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"TForm1";

// The order in which the controls are made, which is also the order of the Tab key and of
// painting (first made lies on top): tab stops in tab order, then the other controls, and
// the labels last, beneath everything they may overlap.
int CreationRank(const ui::TControl& control) {
  if (control.TabStop()) return 0;
  if (control.Kind() == ui::ComponentKind::Label) return 2;
  return 1;
}

}  // namespace

void Win32Backend::Hook(HWND window, ControlProc proc) {
  // Should neither way take (a window of another process would refuse both), the control still
  // works as the system made it, only without our filter and names: the window is built all
  // the same.
  HookControl(window, proc, this);
}

WindowStyles StylesFor(ui::TFormBorderStyle border) {
  constexpr DWORD kCaption = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  switch (border) {
    case ui::TFormBorderStyle::bsSizeable:
      return {kCaption | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, WS_EX_APPWINDOW};
    case ui::TFormBorderStyle::bsSingle:
      return {kCaption | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, WS_EX_APPWINDOW};
    case ui::TFormBorderStyle::bsDialog:
      return {kCaption, WS_EX_DLGMODALFRAME | WS_EX_APPWINDOW};
    case ui::TFormBorderStyle::bsToolWindow:
      return {kCaption, WS_EX_TOOLWINDOW | WS_EX_APPWINDOW};
    case ui::TFormBorderStyle::bsSizeToolWin:
      return {kCaption | WS_THICKFRAME, WS_EX_TOOLWINDOW | WS_EX_APPWINDOW};
  }
  return {kCaption, WS_EX_APPWINDOW};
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

void Win32Backend::CreateWindows(ui::TForm& form) {
  Applying applying(*this);
  main_.form = &form;
  RegisterWindowClass();

  const WindowStyles styles = StylesFor(form.BorderStyle());
  // Made hidden, with its menu, at the form's size for the DPI it will most likely have and,
  // for a form centred on the screen, where it will show, so that nothing needs moving before
  // it is first shown (a window that lands at another DPI is sized again below).
  const double factor = DpiForWindow(nullptr) / 96.0;
  const SIZE size{ScalePixels(form.Width(), factor), ScalePixels(form.Height(), factor)};
  POINT place{CW_USEDEFAULT, CW_USEDEFAULT};
  if (form.Position() == ui::TPosition::poScreenCenter) place = CentredOnWorkArea(size, nullptr);
  HMENU menu = form.Menu() != nullptr ? menu_.Build(*form.Menu()) : nullptr;
  // Files dropped from Explorer are opened (WM_DROPFILES).
  HWND created = CreateWindowExW(styles.ex_style | WS_EX_ACCEPTFILES, kWindowClass, Wide(form.Caption()).c_str(),
                                 styles.style | WS_CLIPCHILDREN, place.x, place.y, size.cx, size.cy, nullptr, menu,
                                 instance_, this);
  if (created == nullptr) {
    main_.form = nullptr;
    throw std::runtime_error("CreateWindowEx failed for the main window (error " +
                             std::to_string(GetLastError()) + ")");
  }
  main_.dpi = DpiForWindow(main_.hwnd);
  high_contrast_ = HighContrastOn();
  main_.content_scale = form.ContentScale();
  ApplyFormSize(main_);
  // Each control made once, at its place in its font.
  CreateControls(main_);
  StartTimers(main_);
  // Built: a second start may hand files to this window now (WM_COPYDATA).
  MarkAsReceiver(main_.hwnd);
}

void Win32Backend::DestroyWindows() {
  main_.form = nullptr;  // nothing reaches the model any more
  if (main_.hwnd != nullptr && IsWindow(main_.hwnd)) DestroyWindow(main_.hwnd);
  main_.hwnd = nullptr;
  main_.controls.clear();
}

void Win32Backend::CreateControls(FormWindow& window) {
  if (window.fonts == nullptr) window.fonts = std::make_unique<FontCache>();
  std::vector<ui::TControl*> controls = window.form->Controls();
  std::stable_sort(controls.begin(), controls.end(), [](ui::TControl* a, ui::TControl* b) {
    const int ra = CreationRank(*a), rb = CreationRank(*b);
    if (ra != rb) return ra < rb;
    return ra == 0 && a->TabOrder() < b->TabOrder();
  });
  // A label that names a control goes straight before it, where screen readers look for the
  // name; the tab stops keep their order among themselves.
  auto names = [](const ui::TControl* label, const ui::TControl* control) {
    return label->Kind() == ui::ComponentKind::Label &&
           static_cast<const ui::TLabel*>(label)->FocusControl() == control;
  };
  std::vector<ui::TControl*> ordered;
  for (ui::TControl* control : controls) {
    if (control->Kind() == ui::ComponentKind::Label &&
        static_cast<ui::TLabel*>(control)->FocusControl() != nullptr) {
      continue;
    }
    for (ui::TControl* label : controls) {
      if (names(label, control)) ordered.push_back(label);
    }
    ordered.push_back(control);
  }
  for (ui::TControl* control : controls) {  // naming a control of another form: last, as before
    if (std::find(ordered.begin(), ordered.end(), control) == ordered.end()) ordered.push_back(control);
  }
  for (ui::TControl* control : ordered) CreateControl(window, *control);
}

void Win32Backend::CreateControl(FormWindow& window, ui::TControl& control) {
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
      // Not automatic: the model says which is down. BS_NOTIFY: the focus is reported.
      style |= BS_PUSHLIKE | BS_CHECKBOX | BS_NOTIFY;
      text = Wide(static_cast<ui::TSpeedButton&>(control).Caption());
      break;
    case ui::ComponentKind::Button:
      window_class = L"BUTTON";
      // BS_NOTIFY: the focus is reported. The default button is drawn as such.
      style |= (static_cast<ui::TButton&>(control).Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | BS_NOTIFY;
      text = Wide(static_cast<ui::TButton&>(control).Caption());
      break;
    case ui::ComponentKind::ListView:
      window_class = WC_LISTVIEWW;
      // The model keeps the selection: the list never sorts or edits its rows.
      style |= LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;
      ex_style |= WS_EX_CLIENTEDGE;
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

  // Made at its place: the status bar docks itself once it has its font (FitToPlace).
  const RECT bounds = control.Kind() == ui::ComponentKind::StatusBar ? RECT{} : BoundsOf(window, control);
  HWND hwnd = CreateWindowExW(ex_style, window_class, text.c_str(), style, bounds.left, bounds.top,
                              bounds.right - bounds.left, bounds.bottom - bounds.top, window.hwnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.Id())),
                              instance_, nullptr);
  if (hwnd == nullptr) {
    throw std::runtime_error("CreateWindowEx failed for " + control.Name() + " (error " +
                             std::to_string(GetLastError()) + ")");
  }
  Native& native = window.controls[control.Id()];
  native.owner = &window;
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
      if (GetComboBoxInfo(hwnd, &info)) {
        native.edit = info.hwndItem;
        native.list = info.hwndList;
      }
      if (native.edit == nullptr) native.edit = FindWindowExW(hwnd, nullptr, L"Edit", nullptr);
      // The combo box itself: a click on its arrow moves the focus too.
      Hook(hwnd, TextProc);
      break;
    }
    case ui::ComponentKind::StatusBar: {
      int right_edges[] = {-1};  // one part across the whole width
      SendMessageW(hwnd, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(right_edges));
      break;
    }
    case ui::ComponentKind::UpDown: {
      // Some systems give an up-down without a buddy a width of their own when it is made.
      RECT made{};
      GetWindowRect(hwnd, &made);
      if (made.right - made.left != bounds.right - bounds.left) MoveControl(native);
      break;
    }
    case ui::ComponentKind::ListView: {
      const DWORD extended = LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER;
      SendMessageW(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
      break;
    }
    case ui::ComponentKind::Button:
      // The dialog manager's Enter presses it where the focus is on no other button.
      if (static_cast<ui::TButton&>(control).Default() && &window != &main_)
        SendMessageW(window.hwnd, DM_SETDEFID, static_cast<WPARAM>(control.Id()), 0);
      break;
    default:
      break;
  }
  // One subclass a window: the text controls answer screen readers in TextProc.
  if (native.edit == nullptr) Hook(hwnd, AccessProc);
  if (native.edit != nullptr) {
    Hook(native.edit, TextProc);
    if (static_cast<ui::TTextControl&>(control).ImeMode() == ui::TImeMode::imDisable) {
      ImmAssociateContextEx(native.edit, nullptr, 0);
      if (native.edit != hwnd) ImmAssociateContextEx(hwnd, nullptr, 0);
    }
  }

  // The model's state as a change would show it.
  switch (control.Kind()) {
    case ui::ComponentKind::ComboBox:
      ShowItems(native, -1);
      break;
    case ui::ComponentKind::StatusBar:
      ShowStatusText(native);
      break;
    case ui::ComponentKind::UpDown:
      ControlChanged(native, ui::Property::Range, -1);
      break;
    case ui::ComponentKind::SpeedButton:
      ControlChanged(native, ui::Property::Down, -1);
      break;
    case ui::ComponentKind::ListView:
      ShowColumns(native);
      ShowRows(native, false);  // FitToPlace fits the columns, in the list's own font
      break;
    default:
      break;
  }
  FitToPlace(native);
}

Win32Backend::FormWindow* Win32Backend::WindowOf(const ui::TForm& form) {
  if (main_.form == &form && main_.hwnd != nullptr) return &main_;
  for (FormWindow* window : modal_) {
    if (window->form == &form && window->hwnd != nullptr) return window;
  }
  return nullptr;
}

Win32Backend::Native* Win32Backend::Find(const ui::Component& component) {
  FormWindow* window = WindowOf(component.Owner());
  if (window == nullptr) return nullptr;
  auto it = window->controls.find(component.Id());
  return it != window->controls.end() && it->second.control == &component ? &it->second : nullptr;
}

Win32Backend::Native* Win32Backend::FindByWindow(HWND window) {
  // Up to the child of a form's window that holds it (the combo box holds its edit).
  for (FormWindow* form : modal_) {
    HWND child = window;
    while (child != nullptr && GetAncestor(child, GA_PARENT) != form->hwnd) child = GetAncestor(child, GA_PARENT);
    if (child == nullptr || form->hwnd == nullptr) continue;
    auto it = form->controls.find(GetDlgCtrlID(child));
    return it != form->controls.end() && it->second.hwnd == child ? &it->second : nullptr;
  }
  while (window != nullptr && GetAncestor(window, GA_PARENT) != main_.hwnd) window = GetAncestor(window, GA_PARENT);
  if (window == nullptr || main_.hwnd == nullptr) return nullptr;
  auto it = main_.controls.find(GetDlgCtrlID(window));
  return it != main_.controls.end() && it->second.hwnd == window ? &it->second : nullptr;
}

HWND Win32Backend::ActiveOwner() const {
  for (auto it = modal_.rbegin(); it != modal_.rend(); ++it) {
    if ((*it)->hwnd != nullptr && IsWindow((*it)->hwnd)) return (*it)->hwnd;
  }
  return main_.hwnd;
}

}  // namespace editor::win32
