// bare_controls: the editor's main window with the same native controls and nothing behind
// them, the second yardstick of scripts/benchmark.sh. It shows what fb_edit.exe's empty window
// costs at the least: the same window and control classes, styles, ids, places, texts, fonts
// and menu, each control made once at its final place with its final font, while the window
// is hidden; then the window is shown and a plain message loop runs. No model, no settings,
// no registry, no files, no subclassing.
//
// The table below is fb_edit.exe's window at 96 DPI, in the order it makes the controls (the
// first made lies on top); places scale by the window's DPI / 96 the way the editor scales
// them. Labels are as wide as the editor makes them for their captions.
#include <windows.h>
#include <commctrl.h>

namespace {

constexpr wchar_t kClassName[] = L"BareControls";
constexpr wchar_t kTitle[] = L"ふゆ・ｂａｒｄ エディタ";
constexpr int kWindowWidth = 360, kWindowHeight = 305;  // outer size at 96 DPI
constexpr int kShapeId = 402, kStatusBarId = 401;

enum class Kind { Combo, Label, Edit, Spin, Button, Shape, StatusBar };
enum class Font { Form, Label, Edit };

struct ControlRow {
  Kind kind;
  int id;
  int left, top, width, height;  // client pixels at 96 DPI
  const wchar_t* text;
  Font font;
  int min, max, position;  // spins only
};

constexpr ControlRow kControls[] = {
    {Kind::Combo, 400, 112, 104, 97, 20, L"", Font::Form, 0, 0, 0},
    {Kind::Label, 501, 16, 12, 41, 16, L"ＨＰ", Font::Label, 0, 0, 0},
    {Kind::Edit, 101, 64, 8, 25, 20, L"", Font::Edit, 0, 0, 0},
    {Kind::Edit, 102, 120, 8, 25, 20, L"", Font::Edit, 0, 0, 0},
    {Kind::Label, 502, 16, 36, 39, 14, L"戦闘力", Font::Label, 0, 0, 0},
    {Kind::Edit, 103, 64, 32, 25, 20, L"", Font::Edit, 0, 0, 0},
    {Kind::Label, 503, 16, 60, 26, 14, L"知力", Font::Label, 0, 0, 0},
    {Kind::Edit, 104, 64, 56, 25, 20, L"", Font::Edit, 0, 0, 0},
    {Kind::Label, 504, 16, 84, 26, 14, L"交渉", Font::Label, 0, 0, 0},
    {Kind::Edit, 105, 64, 80, 25, 20, L"", Font::Edit, 0, 0, 0},
    {Kind::Label, 505, 16, 108, 26, 14, L"忠誠", Font::Label, 0, 0, 0},
    {Kind::Edit, 106, 64, 104, 25, 20, L"", Font::Edit, 0, 0, 0},
    {Kind::Label, 506, 120, 36, 26, 14, L"兵力", Font::Label, 0, 0, 0},
    {Kind::Edit, 107, 168, 32, 25, 20, L"", Font::Edit, 0, 0, 0},
    {Kind::Label, 507, 120, 60, 39, 14, L"好感度", Font::Label, 0, 0, 0},
    {Kind::Edit, 108, 168, 56, 25, 20, L"", Font::Edit, 0, 0, 0},
    {Kind::Label, 508, 120, 84, 37, 14, L"素早さ", Font::Label, 0, 0, 0},
    {Kind::Edit, 109, 168, 80, 25, 20, L"", Font::Edit, 0, 0, 0},
    {Kind::Edit, 110, 24, 144, 25, 20, L"", Font::Edit, 0, 0, 0},
    {Kind::Edit, 111, 96, 144, 25, 20, L"", Font::Edit, 0, 0, 0},
    {Kind::Edit, 112, 152, 144, 25, 20, L"", Font::Edit, 0, 0, 0},
    {Kind::Label, 514, 16, 172, 26, 14, L"資金", Font::Label, 0, 0, 0},
    {Kind::Edit, 113, 48, 168, 60, 20, L"", Font::Edit, 0, 0, 0},
    {Kind::Label, 509, 126, 172, 26, 14, L"人口", Font::Label, 0, 0, 0},
    {Kind::Edit, 114, 165, 168, 60, 20, L"", Font::Edit, 0, 0, 0},
    {Kind::Label, 515, 16, 196, 26, 14, L"土地", Font::Label, 0, 0, 0},
    {Kind::Edit, 115, 48, 192, 25, 20, L"", Font::Edit, 0, 0, 0},
    {Kind::Label, 516, 96, 196, 26, 14, L"開発", Font::Label, 0, 0, 0},
    {Kind::Edit, 116, 128, 192, 25, 20, L"", Font::Edit, 0, 0, 0},
    {Kind::Label, 517, 16, 220, 26, 14, L"商業", Font::Label, 0, 0, 0},
    {Kind::Edit, 117, 48, 216, 25, 20, L"", Font::Edit, 0, 0, 0},
    {Kind::Label, 518, 256, 196, 26, 14, L"軍事", Font::Label, 0, 0, 0},
    {Kind::Edit, 118, 288, 192, 25, 20, L"", Font::Edit, 0, 0, 0},
    {Kind::Label, 519, 176, 196, 26, 14, L"魔法", Font::Label, 0, 0, 0},
    {Kind::Edit, 119, 208, 192, 25, 20, L"", Font::Edit, 0, 0, 0},
    {Kind::Label, 520, 96, 220, 26, 14, L"支援", Font::Label, 0, 0, 0},
    {Kind::Edit, 120, 128, 216, 25, 20, L"", Font::Edit, 0, 0, 0},
    {Kind::Label, 521, 176, 220, 26, 14, L"治安", Font::Label, 0, 0, 0},
    {Kind::Edit, 121, 208, 216, 25, 20, L"", Font::Edit, 0, 0, 0},
    {Kind::Button, 301, 216, 1, 60, 17, L"", Font::Form, 0, 0, 0},
    {Kind::Button, 302, 216, 27, 60, 17, L"", Font::Form, 0, 0, 0},
    {Kind::Button, 303, 216, 53, 60, 17, L"", Font::Form, 0, 0, 0},
    {Kind::Button, 304, 216, 79, 60, 17, L"", Font::Form, 0, 0, 0},
    {Kind::Button, 305, 216, 105, 60, 17, L"", Font::Form, 0, 0, 0},
    {Kind::Button, 306, 280, 1, 60, 17, L"", Font::Form, 0, 0, 0},
    {Kind::Button, 307, 280, 27, 60, 17, L"", Font::Form, 0, 0, 0},
    {Kind::Button, 308, 280, 53, 60, 17, L"", Font::Form, 0, 0, 0},
    {Kind::Button, 309, 280, 79, 60, 17, L"", Font::Form, 0, 0, 0},
    {Kind::Button, 310, 280, 105, 60, 17, L"", Font::Form, 0, 0, 0},
    {Kind::Spin, 201, 88, 9, 17, 20, L"", Font::Form, 0, 255, 0},
    {Kind::Spin, 202, 144, 9, 16, 20, L"", Font::Form, 0, 255, 0},
    {Kind::Spin, 203, 88, 32, 16, 20, L"", Font::Form, 0, 255, 0},
    {Kind::Spin, 204, 88, 56, 16, 20, L"", Font::Form, 0, 255, 0},
    {Kind::Spin, 205, 88, 80, 16, 20, L"", Font::Form, 0, 255, 0},
    {Kind::Spin, 206, 88, 104, 16, 20, L"", Font::Form, 0, 255, 0},
    {Kind::Spin, 207, 192, 32, 16, 20, L"", Font::Form, 0, 255, 0},
    {Kind::Spin, 208, 192, 56, 16, 20, L"", Font::Form, 0, 255, 0},
    {Kind::Spin, 209, 192, 80, 16, 20, L"", Font::Form, 0, 255, 0},
    {Kind::Spin, 210, 48, 144, 16, 20, L"", Font::Form, 1, 5, 1},
    {Kind::Spin, 211, 120, 144, 16, 20, L"", Font::Form, 1, 12, 1},
    {Kind::Spin, 212, 176, 144, 16, 20, L"", Font::Form, 7, 28, 7},
    {Kind::Spin, 215, 72, 192, 16, 20, L"", Font::Form, 0, 255, 0},
    {Kind::Spin, 216, 152, 192, 16, 20, L"", Font::Form, 0, 255, 0},
    {Kind::Spin, 217, 72, 216, 16, 20, L"", Font::Form, 0, 255, 0},
    {Kind::Spin, 218, 312, 192, 16, 20, L"", Font::Form, 0, 255, 0},
    {Kind::Spin, 219, 232, 192, 16, 20, L"", Font::Form, 0, 255, 0},
    {Kind::Spin, 220, 152, 216, 16, 20, L"", Font::Form, 0, 255, 0},
    {Kind::Spin, 221, 232, 216, 16, 20, L"", Font::Form, 0, 255, 0},
    {Kind::Shape, kShapeId, 13, 136, 324, 1, L"", Font::Form, 0, 0, 0},
    {Kind::StatusBar, kStatusBarId, 0, 0, 0, 0, L"", Font::Form, 0, 0, 0},  // docks itself at the bottom
    {Kind::Label, 510, 104, 12, 41, 17, L"／", Font::Label, 0, 0, 0},
    {Kind::Label, 511, 64, 148, 26, 14, L"年目", Font::Label, 0, 0, 0},
    {Kind::Label, 512, 136, 148, 13, 14, L"月", Font::Label, 0, 0, 0},
    {Kind::Label, 513, 192, 148, 13, 14, L"日", Font::Label, 0, 0, 0},
};

// The item box's entries: no item first and last, the seven items between.
constexpr const wchar_t* kComboItems[] = {
    L"", L"賢者の石", L"エビスのうちわ", L"結界石", L"古文書", L"ナニワ語の辞典", L"守りの護符", L"破壊神の像", L"",
};
constexpr int kComboDroppedItems = 9;  // entries shown at once when dropped down

struct MenuRow {
  int level;  // 0: on the bar, 1: in the pop-up of the bar item above
  UINT id;
  const wchar_t* caption;  // nullptr: a separator line
  UINT flags;  // MF_GRAYED, MF_CHECKED
  bool radio;
};
constexpr MenuRow kMenu[] = {
    {0, 1000, L"ファイル(&F)", 0, false},
    {1, 1001, L"開く(&O)...", 0, false},
    {1, 1006, L"スロットから開く(&L)...", 0, false},
    {1, 1004, L"上書き保存(&V)\tCtrl+S", MF_GRAYED, false},
    {1, 1002, L"名前を付けて保存(&S)...", MF_GRAYED, false},
    {1, 1005, L"バックアップから復元(&R)...", 0, false},
    {1, 1007, L"ディスクから読み込み直す(&D)\tF5", MF_GRAYED, false},
    {1, 1003, L"終了(&X)", 0, false},
    {0, 1050, L"編集(&E)", 0, false},
    {1, 1051, L"元に戻す(&U)\tCtrl+Z", MF_GRAYED, false},
    {1, 1052, L"やり直し(&R)\tCtrl+Y", MF_GRAYED, false},
    {1, 1068, nullptr, 0, false},
    {1, 1053, L"このキャラクターを最大にする(&M)", MF_GRAYED, false},
    {1, 1054, L"全員を最大にする(&A)", MF_GRAYED, false},
    {1, 1055, L"全員のＨＰを回復する(&H)", MF_GRAYED, false},
    {1, 1056, L"国の値を最大にする(&W)", MF_GRAYED, false},
    {1, 1058, L"別のセーブからキャラクターを持ってくる(&B)...", MF_GRAYED, false},
    {1, 1069, nullptr, 0, false},
    {1, 1057, L"変更の一覧(&L)...", MF_GRAYED, false},
    {0, 1010, L"サイズ(&W)", 0, false},
    {1, 1011, L"Small Font(&S)", MF_CHECKED, true},
    {1, 1012, L"Large Font(&L)", 0, true},
    {0, 1020, L"ＣＧもーどﾞ(&M)", 0, false},
    {1, 1021, L"オールON(&N)...", 0, false},
    {1, 1022, L"クリア(&C)...", 0, false},
    {0, 1032, L"使い方(&H)", 0, false},
    {0, 1031, L"バージョン情報(&A)...", 0, false},
};

// The layout's face first, then the same stand-ins as the editor, best first.
constexpr const wchar_t* kFaces[] = {
    L"ＭＳ Ｐゴシック", L"MS PGothic", L"MS UI Gothic", L"Meiryo UI", L"Yu Gothic UI", L"IPAPGothic",
    L"VL PGothic", L"Noto Sans CJK JP", L"Source Han Sans JP", L"TakaoPGothic",
};

int Scale(int value, UINT dpi) { return MulDiv(value, static_cast<int>(dpi), 96); }

int CALLBACK FoundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// The first installed face of kFaces, or an empty name (the system's choice) when none is.
const wchar_t* ChooseFace(HDC screen, bool& standIn) {
  for (const wchar_t* face : kFaces) {
    LOGFONTW query = {};
    query.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(query.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    EnumFontFamiliesExW(screen, &query, FoundFace, reinterpret_cast<LPARAM>(&found), 0);
    if (found) {
      standIn = face != kFaces[0];
      return face;
    }
  }
  standIn = true;
  return L"";
}

HFONT MakeFont(const wchar_t* face, int height) {
  LOGFONTW font = {};
  font.lfHeight = height;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = SHIFTJIS_CHARSET;
  font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
  return CreateFontIndirectW(&font);
}

HMENU BuildMenu() {
  HMENU bar = CreateMenu();
  HMENU popup = nullptr;
  for (const MenuRow& row : kMenu) {
    if (row.level == 0) {
      // A bar item opens the pop-up of the rows below it; the last one is a command.
      const bool opens = &row + 1 < kMenu + sizeof kMenu / sizeof kMenu[0] && (&row + 1)->level == 1;
      popup = opens ? CreatePopupMenu() : nullptr;
      AppendMenuW(bar, MF_STRING | (opens ? MF_POPUP : 0), opens ? reinterpret_cast<UINT_PTR>(popup) : row.id,
                  row.caption);
      continue;
    }
    MENUITEMINFOW item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING | MIIM_ID;
    item.fType = row.caption == nullptr ? MFT_SEPARATOR : MFT_STRING | (row.radio ? MFT_RADIOCHECK : 0);
    item.fState = (row.flags & MF_GRAYED ? MFS_GRAYED : MFS_ENABLED) | (row.flags & MF_CHECKED ? MFS_CHECKED : 0);
    item.wID = row.id;
    item.dwTypeData = const_cast<wchar_t*>(row.caption != nullptr ? row.caption : L"");
    InsertMenuItemW(popup, static_cast<UINT>(GetMenuItemCount(popup)), TRUE, &item);
  }
  return bar;
}

HWND g_statusBar;
HWND g_focus;  // the control that has the keyboard while the window is active; first the item box

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CTLCOLORSTATIC: {
      // The separator line is painted black; the labels write black on the face colour.
      if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kShapeId)
        return reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH));
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_ACTIVATE:
      // The keyboard goes back to the control that had it, as in the editor.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        while (focus && GetParent(focus) != window) focus = GetParent(focus);
        if (focus) g_focus = focus;
      } else if (g_focus) {
        SetFocus(g_focus);
      }
      return 0;
    case WM_SIZE:
      if (g_statusBar) SendMessageW(g_statusBar, WM_SIZE, wParam, lParam);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The height of a line of the list in its font: the dropped list shows kComboDroppedItems of them.
int g_listLineHeight = 13;

HWND CreateRow(HWND parent, HINSTANCE instance, const ControlRow& row, UINT dpi, HFONT font) {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, exStyle = 0;
  const wchar_t* className = L"STATIC";
  int left = Scale(row.left, dpi), top = Scale(row.top, dpi);
  int width = Scale(row.left + row.width, dpi) - left, height = Scale(row.top + row.height, dpi) - top;
  switch (row.kind) {
    case Kind::Combo:
      className = L"COMBOBOX";
      style |= WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;
      height += kComboDroppedItems * g_listLineHeight + 2;
      break;
    case Kind::Label:
      style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX;
      break;
    case Kind::Edit:
      className = L"EDIT";
      style |= WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case Kind::Spin:
      className = UPDOWN_CLASSW;
      style |= UDS_ARROWKEYS;
      break;
    case Kind::Button:
      className = L"BUTTON";
      style |= WS_TABSTOP | BS_PUSHLIKE | BS_CHECKBOX | BS_NOTIFY;
      break;
    case Kind::Shape:
      style |= SS_LEFT | SS_NOPREFIX;
      height = height > 0 ? height : 1;
      break;
    case Kind::StatusBar:
      className = STATUSCLASSNAMEW;
      style |= CCS_BOTTOM;
      break;
  }
  HWND control = CreateWindowExW(exStyle, className, row.text, style, left, top, width, height, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)), instance, nullptr);
  if (!control) return nullptr;
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  switch (row.kind) {
    case Kind::Combo: {
      g_focus = control;
      for (const wchar_t* item : kComboItems) SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
      // The closed box is as tall as the table says: its selection field takes the difference,
      // in steps, as systems count the field's height differently.
      const int wanted = Scale(row.top + row.height, dpi) - top;
      int field = static_cast<int>(SendMessageW(control, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
      for (int attempt = 0; attempt < 4; ++attempt) {
        RECT closed;
        GetWindowRect(control, &closed);
        const int difference = wanted - (closed.bottom - closed.top);
        if (difference == 0 || field + difference <= 0) break;
        field += difference;
        SendMessageW(control, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
      }
      break;
    }
    case Kind::Edit:
      SendMessageW(control, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(Scale(1, dpi), 0));
      break;
    case Kind::Spin:
      // Wine's spin takes its default width when made without a buddy: back to the table's.
      if (RECT made; GetWindowRect(control, &made) && made.right - made.left != width)
        SetWindowPos(control, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
      SendMessageW(control, UDM_SETRANGE32, static_cast<WPARAM>(row.min), row.max);
      SendMessageW(control, UDM_SETPOS32, 0, row.position);
      break;
    case Kind::StatusBar: {
      int rightEdges[] = {-1};
      SendMessageW(control, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(rightEdges));
      g_statusBar = control;
      break;
    }
    default:
      break;
  }
  return control;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  INITCOMMONCONTROLSEX controls = {};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);

  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = kClassName;
  windowClass.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0,
                                                    LR_DEFAULTSIZE | LR_SHARED));
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                                      LR_SHARED));
  if (!RegisterClassExW(&windowClass)) return 1;

  // The primary monitor's DPI (the process is per-monitor aware through its manifest) and
  // the face, looked up once.
  HDC screen = GetDC(nullptr);
  const UINT dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
  bool standIn = false;
  const wchar_t* face = ChooseFace(screen, standIn);
  // The editor narrows the boxes' font until their digits fit; with a stand-in face that
  // ends at four fifths of the height (10 pixels at 96 DPI).
  const HFONT fonts[] = {MakeFont(face, -Scale(12, dpi)), MakeFont(face, -Scale(13, dpi)),
                         MakeFont(face, -Scale(standIn ? 10 : 12, dpi))};
  HGDIOBJ old = SelectObject(screen, fonts[0]);
  TEXTMETRICW metrics;
  if (GetTextMetricsW(screen, &metrics)) g_listLineHeight = metrics.tmHeight;
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);

  // The outer size at this DPI, centred on the work area, as the editor places itself.
  const int width = Scale(kWindowWidth, dpi), height = Scale(kWindowHeight, dpi);
  RECT area = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  const int left = area.left + ((area.right - area.left - width) / 2 > 0 ? (area.right - area.left - width) / 2 : 0);
  const int top = area.top + ((area.bottom - area.top - height) / 2 > 0 ? (area.bottom - area.top - height) / 2 : 0);
  HWND window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_APPWINDOW | WS_EX_ACCEPTFILES, kClassName, kTitle,
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN, left, top,
                                width, height, nullptr, BuildMenu(), instance, nullptr);
  if (!window) return 1;
  for (const ControlRow& row : kControls)
    if (!CreateRow(window, instance, row, dpi, fonts[static_cast<int>(row.font)])) return 1;

  ShowWindow(window, showCommand);
  UpdateWindow(window);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  for (HFONT font : fonts) DeleteObject(font);
  return static_cast<int>(message.wParam);
}
