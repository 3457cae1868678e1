// The native window against the real Win32 controls of wine, in-process: what the person does
// in a native control reaches the model, what the model changes shows natively, and neither
// echoes back. The window stays hidden; messages are sent as the system sends them.
#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>
#include <shlobj.h>  // DROPFILES
#undef MessageBox

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "datafiles/app_error.h"
#include "datafiles/character_fields.h"
#include "datafiles/restore_point.h"
#include "editor/form/restore_dialog.h"
#include "editor/form/ufb_edit.h"
#include "editor/win32/menu_bar_rows.h"
#include "editor/settings.h"
#include "editor/win32/dpi.h"
#include "editor/win32/hand_over.h"
#include "editor/win32/native_dialogs.h"
#include "editor/win32/native_text.h"
#include "editor/win32/system_colors.h"
#include "editor/win32/win32_backend.h"
#include "tests/support/backup_folder.h"
#include "tests/support/sample_files.h"
#include "tests/support/temp_dir.h"

namespace editor::win32 {
namespace {

class NoSettings : public SettingsStore {
 public:
  std::optional<StoredSettings> Load() override { return std::nullopt; }
  base::PathString ReadIniString(const char*, const char*, const char*,
                                      const base::PathString& defaultValue) override {
    return defaultValue;
  }
  bool Save(uint32_t fontSize, const base::PathString&) override {
    saved = fontSize;
    ++saves;
    return true;
  }
  bool SaveRecent(const std::vector<base::PathString>&) override { return true; }
  std::optional<uint32_t> saved;
  int saves = 0;
};

std::wstring TextOf(HWND window) {
  wchar_t buffer[256] = {};
  GetWindowTextW(window, buffer, 256);
  return buffer;
}

// A dialog or message box as the person sees it: its text, the icon it shows and its buttons.
struct BoxSeen {
  std::wstring text;
  HICON icon = nullptr;
  std::vector<int> buttons;
};

BoxSeen ReadBox(HWND box) {
  BoxSeen seen;
  seen.text = TextOf(GetDlgItem(box, 0xFFFF));
  // The box may not be on screen yet: what it shows is what has the WS_VISIBLE style.
  auto shown = [](HWND window) { return window != nullptr && (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE); };
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    if (_wcsicmp(name, L"Static") == 0 && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
        shown(child)) {
      seen.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    }
  }
  for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO}) {
    if (shown(GetDlgItem(box, id))) seen.buttons.push_back(id);
  }
  return seen;
}

// With EnumChildWindows: the file dialogs' file name box (0x47C), into *(HWND*)found.
BOOL CALLBACK FindFileNameBox(HWND child, LPARAM found) {
  if (GetDlgCtrlID(child) != 0x47C) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}

void Press(HWND dialog, int button) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

// Handles every message waiting for this thread (what a list posts to itself, say).
void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// The text of a list's cell, and of a column's header.
std::wstring CellText(HWND list, int row, int column) {
  wchar_t buffer[256] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = 256;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return buffer;
}
std::wstring ColumnText(HWND list, int column) {
  wchar_t buffer[64] = {};
  LVCOLUMNW info{};
  info.mask = LVCF_TEXT;
  info.pszText = buffer;
  info.cchTextMax = 64;
  SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info));
  return buffer;
}
int SelectedRow(HWND list) {
  return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}
std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// Works the dialogs and message boxes that a command opens, from inside their modal loops: a
// timer looks for the next enabled dialog owned by `owner` (any owner: nullptr) and hands it
// to the next step, which ends it or opens another on top. Each step runs once, in order.
class ModalSteps {
 public:
  using Step = std::function<void(HWND dialog)>;
  ModalSteps(HWND owner, std::vector<Step> steps) : owner_(owner), steps_(std::move(steps)) {
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 10, Tick);
  }
  ~ModalSteps() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  ModalSteps(const ModalSteps&) = delete;
  ModalSteps& operator=(const ModalSteps&) = delete;
  size_t Done() const { return next_; }

 private:
  struct Search {
    HWND owner, handled, found;
  };
  static BOOL CALLBACK Visit(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<Search*>(context);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wstring(name) == L"#32770" && (search.owner == nullptr || GetWindow(window, GW_OWNER) == search.owner) &&
        window != search.handled && IsWindowEnabled(window)) {
      search.found = window;
      return FALSE;
    }
    return TRUE;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    ModalSteps* self = current_;
    if (self == nullptr || self->next_ >= self->steps_.size()) return;
    Search search{self->owner_, self->handled_, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), Visit, reinterpret_cast<LPARAM>(&search));
    HWND dialog = search.found;
    if (dialog == nullptr) return;
    self->handled_ = dialog;
    self->steps_[self->next_++](dialog);
  }

  static inline ModalSteps* current_ = nullptr;
  HWND owner_;
  std::vector<Step> steps_;
  size_t next_ = 0;
  HWND handled_ = nullptr;
  UINT_PTR timer_ = 0;
};

// Answers an Open or Save dialog with `path`.
ModalSteps::Step ChooseFile(std::wstring path) {
  return [path](HWND dialog) {
    HWND name = nullptr;
    EnumChildWindows(dialog, FindFileNameBox, reinterpret_cast<LPARAM>(&name));
    ASSERT_NE(name, nullptr) << "no file name box";
    HWND edit = FindWindowExW(name, nullptr, L"Edit", nullptr);
    if (edit == nullptr) {
      // A ComboBoxEx holds a combo box that holds the edit.
      if (HWND inner = FindWindowExW(name, nullptr, L"ComboBox", nullptr)) edit = FindWindowExW(inner, nullptr, L"Edit", nullptr);
    }
    SendMessageW(edit != nullptr ? edit : name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  };
}

class Win32BackendTest : public ::testing::Test {
 public:
  void SetUp() override {
    // An earlier test's window, destroyed, posted WM_QUIT: it would end the next modal loop.
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    EnableDpiAwareness();  // as the program does: the window is laid out in real pixels
    InitializeApplication(app);
    backend = std::make_unique<Win32Backend>(app, GetModuleHandleW(nullptr));
    form = std::make_unique<TForm1>(app, settings);
    backend->CreateWindows(*form);
    form->Create();
    main = backend->MainWindow();
    ASSERT_NE(main, nullptr);
  }
  void TearDown() override {
    if (backend) backend->DestroyWindows();
    form.reset();
  }
  HWND Control(int id) const { return GetDlgItem(main, id); }
  // A save of the default sample, with its slot list, opened through the real Open dialog.
  base::Path OpenSample() {
    const base::Path save = files / "Data001.dat";
    testsupport::WriteBytes(save, testsupport::SaveBytes(testsupport::DefaultSampleSave()));
    testsupport::WriteText(files / "PlayList.dat", testsupport::PlayListText(5));
    ModalSteps steps(main, {ChooseFile(save.wstring())});
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(1001, 0), 0);
    EXPECT_EQ(1u, steps.Done());
    EXPECT_NE(std::wstring::npos, TextOf(main).find(L"Data001.dat")) << "not opened";
    return save;
  }
  // Types as the keyboard does: one WM_CHAR per character.
  void Type(HWND box, const wchar_t* text) {
    for (const wchar_t* c = text; *c != L'\0'; ++c) SendMessageW(box, WM_CHAR, *c, 1);
  }

  ui::TApplication app;
  NoSettings settings;
  std::unique_ptr<Win32Backend> backend;
  std::unique_ptr<TForm1> form;
  HWND main = nullptr;
  testsupport::TempDir files;
};

TEST_F(Win32BackendTest, EveryControlCarriesItsIdAndTheWindowItsModeSize) {
  wchar_t name[32] = {};
  GetClassNameW(main, name, 32);
  EXPECT_STREQ(L"TForm1", name);
  // The whole automation contract: boxes, spins (no 13 and 14), buttons, item box, status
  // bar, divider, labels, and the menu commands.
  std::vector<int> ids{400, 401, 402};
  for (int n = 1; n <= 21; ++n) {
    ids.push_back(100 + n);
    ids.push_back(500 + n);
    if (n != 13 && n != 14) ids.push_back(200 + n);
  }
  for (int k = 1; k <= 10; ++k) ids.push_back(300 + k);
  for (int id : ids) EXPECT_NE(Control(id), nullptr) << id;
  EXPECT_EQ(Control(213), nullptr);
  EXPECT_EQ(Control(214), nullptr);
  HMENU bar = GetMenu(main);
  ASSERT_NE(bar, nullptr);
  for (UINT id : {1001u, 1002u, 1003u, 1011u, 1012u, 1021u, 1022u, 1031u}) {
    EXPECT_NE(GetMenuState(bar, id, MF_BYCOMMAND), static_cast<UINT>(-1)) << id;
  }
  RECT outer{};
  GetWindowRect(main, &outer);
  const double scale = GetDeviceCaps(GetDC(nullptr), LOGPIXELSY) / 96.0;
  EXPECT_NEAR(outer.right - outer.left, 360 * scale, 1);
  EXPECT_NEAR(outer.bottom - outer.top, 305 * scale + MenuRowsBelowFirst(main), 1);
  EXPECT_EQ(L"戦闘力", TextOf(Control(502)));
}

// Where a control stands in the window's client area, in pixels.
RECT ClientBounds(HWND main, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// However many rows the menu bar takes, the status bar covers no box: the window grows by the
// rows the bar wraps onto (at 96 DPI in Small Font mode the bar needs two).
void ExpectStatusBarBelowEveryBox(HWND main) {
  const RECT status = ClientBounds(main, GetDlgItem(main, 401));
  for (int id = 101; id <= 121; ++id) {
    EXPECT_LE(ClientBounds(main, GetDlgItem(main, id)).bottom, status.top) << "box " << id;
  }
}

// At 96 DPI the layout's own numbers; at any other DPI everything scales with it, and Large
// Font mode scales the inside of the window once more by the ratio of the two mode widths.
// The window tests run once more with the display at 144 DPI (FB_EXPECT_DPI says so).
TEST_F(Win32BackendTest, LayoutFollowsTheDisplayDpiAndTheMode) {
  const UINT dpi = DpiForWindow(main);
  if (const char* expected = std::getenv("FB_EXPECT_DPI")) {
    ASSERT_EQ(dpi, static_cast<UINT>(std::atoi(expected))) << "the display was not set to that DPI";
  }
  const double scale = dpi / 96.0;
  struct Mode {
    const char* name;
    int width, height;
    double inside;  // how much larger the controls are than the layout's numbers
  };
  const Mode modes[] = {{"Small Font", 360, 305, scale}, {"Large Font", 445, 380, scale * 445 / 360}};
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    if (mode.width == 445) form->LargeFontClick(nullptr);
    RECT outer{};
    GetWindowRect(main, &outer);
    EXPECT_NEAR(outer.right - outer.left, mode.width * scale, 1);
    EXPECT_NEAR(outer.bottom - outer.top, mode.height * scale + MenuRowsBelowFirst(main), 1);
    ExpectStatusBarBelowEveryBox(main);
    // Funds: (48, 168), 60 by 20; the day spin: (176, 144), 16 by 20.
    const RECT funds = ClientBounds(main, Control(113));
    EXPECT_NEAR(funds.left, 48 * mode.inside, 1);
    EXPECT_NEAR(funds.top, 168 * mode.inside, 1);
    EXPECT_NEAR(funds.right - funds.left, 60 * mode.inside, 1);
    EXPECT_NEAR(funds.bottom - funds.top, 20 * mode.inside, 1);
    const RECT day = ClientBounds(main, Control(212));
    EXPECT_NEAR(day.left, 176 * mode.inside, 1);
    EXPECT_NEAR(day.right - day.left, 16 * mode.inside, 1);
    // One size of digits in every box of the mode, whatever the rounding of each box's width.
    LOGFONTW first{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Control(101), WM_GETFONT, 0, 0)), sizeof first, &first);
    for (int id = 102; id <= 121; ++id) {
      LOGFONTW box{};
      GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Control(id), WM_GETFONT, 0, 0)), sizeof box, &box);
      EXPECT_EQ(box.lfHeight, first.lfHeight) << "box " << id;
    }
    // The item box's list is as wide as its longest entry.
    HWND items = Control(400);
    HDC dc = GetDC(items);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(items, WM_GETFONT, 0, 0)));
    LONG widest = 0;
    for (LRESULT i = 0, n = SendMessageW(items, CB_GETCOUNT, 0, 0); i < n; ++i) {
      wchar_t entry[64] = {};
      SendMessageW(items, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
      SIZE extent{};
      GetTextExtentPoint32W(dc, entry, static_cast<int>(wcslen(entry)), &extent);
      widest = std::max(widest, extent.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(items, dc);
    EXPECT_GT(SendMessageW(items, CB_GETDROPPEDWIDTH, 0, 0), widest);
    // The labels' font: 13 pixels of character height at 96 DPI in Small Font mode.
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Control(502), WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_NEAR(font.lfHeight, -13 * mode.inside, 1);
  }
}

// The closed item box shows the whole name of every item, in both modes, and stays clear of
// the character buttons beside it.
TEST_F(Win32BackendTest, TheItemBoxShowsTheWholeNameOfEveryItem) {
  HWND combo = Control(400);
  HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr);
  ASSERT_NE(edit, nullptr);
  for (const bool large : {false, true}) {
    SCOPED_TRACE(large ? "Large Font" : "Small Font");
    if (large) form->LargeFontClick(nullptr);
    const RECT box = ClientBounds(main, combo);
    const RECT button = ClientBounds(main, Control(305));  // the fifth character button, beside it
    EXPECT_LT(box.right, button.left);
    RECT shown{};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&shown));
    HDC dc = GetDC(edit);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)));
    for (const std::string& name : datafiles::ItemNames()) {
      const std::wstring wide = base::WideFromSjis(name);
      SIZE extent{};
      GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
      // The name and the caret after it.
      EXPECT_LT(extent.cx, shown.right - shown.left) << base::Utf8FromSjis(name);
    }
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(combo, WM_GETFONT, 0, 0)), sizeof font, &font);
    std::printf("item box at %u DPI, %s: %ld wide, font height %ld, text field %ld\n", DpiForWindow(main),
                large ? "Large Font" : "Small Font", box.right - box.left, font.lfHeight, shown.right - shown.left);
  }
}

TEST_F(Win32BackendTest, AnEditInTheBoxRunsTheChangeRuleAndShowsItsResult) {
  // Text set from outside raises EN_CHANGE: the model clamps and the box shows the result.
  SetWindowTextW(Control(103), L"300");
  EXPECT_EQ("255", form->MaskEdit3.Text());
  EXPECT_EQ(L"255", TextOf(Control(103)));
  EXPECT_EQ(255, form->UpDown3.Position());
  EXPECT_EQ(255, SendMessageW(Control(203), UDM_GETPOS32, 0, 0));

  // Lowering the maximum HP lowers HP in both the model and the native box.
  SetWindowTextW(Control(102), L"200");
  SetWindowTextW(Control(101), L"150");
  SetWindowTextW(Control(102), L"90");
  EXPECT_EQ(L"90", TextOf(Control(101)));
  EXPECT_EQ("90", form->MaskEdit1.Text());
}

TEST_F(Win32BackendTest, TypingStopsAtMaxLengthCountedInShiftJisBytes) {
  Type(Control(113), L"12345678901");
  EXPECT_EQ(L"123456789", TextOf(Control(113)));
  EXPECT_EQ("123456789", form->MaskEdit13.Text());

  // The item box takes 30 bytes: fifteen double-byte characters.
  HWND combo_edit = FindWindowExW(Control(400), nullptr, L"Edit", nullptr);
  ASSERT_NE(combo_edit, nullptr);
  Type(combo_edit, L"あいうえおかきくけこさしすせそたち");
  EXPECT_EQ(L"あいうえおかきくけこさしすせそ", TextOf(combo_edit));
  EXPECT_EQ(base::SjisFromUtf8("あいうえおかきくけこさしすせそ"), form->ComboBox.Text());
}

TEST_F(Win32BackendTest, ASpinArrowStepsTheModelAndTheBox) {
  HWND spin = Control(212);  // the day: 7 to 28 in steps of 7
  RECT r{};
  GetClientRect(spin, &r);
  auto click = [&](bool up) {
    const LPARAM at = MAKELPARAM(r.right / 2, up ? r.bottom / 4 : r.bottom * 3 / 4);
    SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(spin, WM_LBUTTONUP, 0, at);
  };
  click(true);
  EXPECT_EQ(14, form->UpDown12.Position());
  EXPECT_EQ(L"14", TextOf(Control(112)));
  for (int i = 0; i < 5; ++i) click(true);
  EXPECT_EQ(L"28", TextOf(Control(112)));
  EXPECT_EQ(28, SendMessageW(spin, UDM_GETPOS32, 0, 0));
  click(false);
  EXPECT_EQ(L"21", TextOf(Control(112)));
}

TEST_F(Win32BackendTest, TheArrowKeysInABoxPressItsSpin) {
  HWND day = Control(112);  // 7 to 28 in steps of 7
  SetFocus(day);
  auto key = [&](HWND box, WPARAM vk) { SendMessageW(box, WM_KEYDOWN, vk, 1); };
  key(day, VK_UP);
  EXPECT_EQ(14, form->UpDown12.Position());
  EXPECT_EQ(L"14", TextOf(day));
  EXPECT_EQ(14, SendMessageW(Control(212), UDM_GETPOS32, 0, 0));
  key(day, VK_DOWN);
  key(day, VK_DOWN);  // already at the bottom: stays
  EXPECT_EQ(7, form->UpDown12.Position());
  EXPECT_EQ(L"7", TextOf(day));
  EXPECT_EQ(day, GetFocus());

  // The funds have no spin: the keys do nothing there.
  HWND funds = Control(113);
  SetWindowTextW(funds, L"500");
  key(funds, VK_UP);
  EXPECT_EQ(L"500", TextOf(funds));
}

// What a screen reader hears for the control: the name of the object it answers WM_GETOBJECT
// with (wine's AccessibleObjectFromWindow fails, so the question is asked as oleacc asks it).
std::wstring AccessibleNameOf(HWND control) {
  static HMODULE oleacc = LoadLibraryW(L"oleacc.dll");
  static auto from_lresult = reinterpret_cast<decltype(&ObjectFromLresult)>(
      reinterpret_cast<void*>(GetProcAddress(oleacc, "ObjectFromLresult")));
  if (from_lresult == nullptr) return L"(no oleacc)";
  const LRESULT answer = SendMessageW(control, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
  if (answer <= 0) return L"(no object " + std::to_wstring(answer) + L")";
  IAccessible* object = nullptr;
  if (FAILED(from_lresult(answer, __uuidof(IAccessible), 0, reinterpret_cast<void**>(&object)))) {
    return L"(no IAccessible)";
  }
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  std::wstring result = L"(no name)";
  if (object->get_accName(self, &name) == S_OK && name != nullptr) result = name;
  SysFreeString(name);
  object->Release();
  return result;
}

TEST_F(Win32BackendTest, EveryBoxSpinButtonAndTheItemBoxHasAName) {
  struct Case {
    int id;
    const char* name;
  };
  const Case cases[] = {
      {103, "戦闘力"}, {102, "最大ＨＰ"}, {202, "最大ＨＰ"},         {110, "年"},
      {211, "月"},     {115, "土地"},     {400, "アイテム"},          {301, "キャラクター 1"},
      {310, "キャラクター 10"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AccessibleNameOf(Control(c.id)), Wide(base::SjisFromUtf8(c.name))) << c.id;
  }
  // The rest of the object is the system's: an edit box is still an editable text.
  IAccessible* standard = nullptr;
  const LRESULT answer = SendMessageW(Control(103), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
  static auto from_lresult = reinterpret_cast<decltype(&ObjectFromLresult)>(
      reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"oleacc.dll"), "ObjectFromLresult")));
  ASSERT_TRUE(SUCCEEDED(from_lresult(answer, __uuidof(IAccessible), 0, reinterpret_cast<void**>(&standard))));
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT role{};
  EXPECT_EQ(S_OK, standard->get_accRole(self, &role));
  EXPECT_EQ(VT_I4, role.vt);
  EXPECT_EQ(ROLE_SYSTEM_TEXT, role.lVal);
  standard->Release();

  // Without our object, the system's own names a box from the label before it in the window
  // order; the tab stops keep their order all the same.
  static auto create_std = reinterpret_cast<decltype(&CreateStdAccessibleObject)>(
      reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"oleacc.dll"), "CreateStdAccessibleObject")));
  for (const Case& c : {Case{103, "戦闘力"}, Case{109, "素早さ"}, Case{114, "人口"}, Case{121, "治安"}}) {
    IAccessible* system = nullptr;
    ASSERT_TRUE(SUCCEEDED(create_std(Control(c.id), OBJID_CLIENT, __uuidof(IAccessible),
                                     reinterpret_cast<void**>(&system))));
    BSTR name = nullptr;
    EXPECT_EQ(S_OK, system->get_accName(self, &name)) << c.id;
    EXPECT_EQ(std::wstring(name != nullptr ? name : L""), Wide(base::SjisFromUtf8(c.name))) << c.id;
    SysFreeString(name);
    system->Release();
  }

  // The edit inside the item box, where the keyboard lands, is named as the box is.
  HWND inner = FindWindowExW(Control(400), nullptr, L"Edit", nullptr);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(AccessibleNameOf(inner), Wide(base::SjisFromUtf8("アイテム")));

  // Once a save is open a character button is called by its caption.
  OpenSample();
  EXPECT_EQ(AccessibleNameOf(Control(301)), TextOf(Control(301)));
  EXPECT_FALSE(TextOf(Control(301)).empty());
}

TEST_F(Win32BackendTest, ADraggedBorderSnapsBackToTheModeSize) {
  RECT before{};
  GetWindowRect(main, &before);
  SetWindowPos(main, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT after{};
  GetWindowRect(main, &after);
  EXPECT_EQ(before.right - before.left, after.right - after.left);
  EXPECT_EQ(before.bottom - before.top, after.bottom - after.top);
  EXPECT_EQ(360, form->Width());
}

TEST_F(Win32BackendTest, AHighlightedMenuItemShowsItsHintInTheStatusBar) {
  HMENU file = GetSubMenu(GetMenu(main), 0);
  SendMessageW(main, WM_MENUSELECT, MAKEWPARAM(1001, MF_STRING), reinterpret_cast<LPARAM>(file));
  EXPECT_EQ(L"セーブデータファイルを開きます", TextOf(Control(401)));
  // The size menu (after ファイル and 編集), highlighted on the bar, has a hint of its own.
  SendMessageW(main, WM_MENUSELECT, MAKEWPARAM(2, MF_POPUP), reinterpret_cast<LPARAM>(GetMenu(main)));
  EXPECT_EQ(L"画面プロパティでのフォントサイズを指定します", TextOf(Control(401)));
  SendMessageW(main, WM_MENUSELECT, MAKEWPARAM(0xFFFF, 0xFFFF), 0);
  EXPECT_EQ(L"", TextOf(Control(401)));

  // Esc closes a pop-up and leaves its opener highlighted, reported by the pop-up's close only.
  SendMessageW(main, WM_ENTERMENULOOP, FALSE, 0);
  HMENU sizes = GetSubMenu(GetMenu(main), 2);
  SendMessageW(main, WM_MENUSELECT, MAKEWPARAM(1011, MF_STRING), reinterpret_cast<LPARAM>(sizes));
  EXPECT_EQ(L"フォントサイズが小さいフォントの時に指定します", TextOf(Control(401)));
  SendMessageW(main, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(sizes), 0);
  EXPECT_EQ(L"画面プロパティでのフォントサイズを指定します", TextOf(Control(401)));
  SendMessageW(main, WM_MENUSELECT, MAKEWPARAM(1001, MF_STRING), reinterpret_cast<LPARAM>(file));
  SendMessageW(main, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
  EXPECT_EQ(L"", TextOf(Control(401))) << "ファイル(&F) has no hint";
  SendMessageW(main, WM_EXITMENULOOP, FALSE, 0);
  EXPECT_EQ(L"", TextOf(Control(401)));
}

TEST_F(Win32BackendTest, TheEditMenuStandsBetweenFileAndSizeWithItsShortCuts) {
  HMENU bar = GetMenu(main);
  wchar_t text[128];
  ASSERT_GT(GetMenuStringW(bar, 1, text, 128, MF_BYPOSITION), 0);
  EXPECT_EQ(std::wstring(L"編集(&E)"), text);
  HMENU edit = GetSubMenu(bar, 1);
  ASSERT_EQ(GetMenuItemCount(edit), 10);
  const struct {
    UINT id;
    const wchar_t* caption;
  } kItems[] = {{1051, L"元に戻す(&U)\tCtrl+Z"}, {1052, L"やり直し(&R)\tCtrl+Y"}, {1053, L"このキャラクターを最大にする(&M)"},
                {1054, L"全員を最大にする(&A)"}, {1055, L"全員のＨＰを回復する(&H)"},  {1056, L"国の値を最大にする(&W)"},
                {1058, L"別のセーブからキャラクターを持ってくる(&B)..."}, {1057, L"変更の一覧(&L)..."}};
  for (const auto& item : kItems) {
    ASSERT_GT(GetMenuStringW(edit, item.id, text, 128, MF_BYCOMMAND), 0) << item.id;
    EXPECT_EQ(std::wstring(item.caption), text);
    EXPECT_TRUE(GetMenuState(edit, item.id, MF_BYCOMMAND) & MF_GRAYED) << item.id << " before an Open";
  }
  EXPECT_TRUE(GetMenuState(edit, 2, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_TRUE(GetMenuState(edit, 8, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(GetMenuItemID(edit, 2), 1068u);
  EXPECT_EQ(GetMenuItemID(edit, 8), 1069u);
  OpenSample();
  edit = GetSubMenu(GetMenu(main), 1);  // the menu may have been made anew
  EXPECT_TRUE(GetMenuState(edit, 1051, MF_BYCOMMAND) & MF_GRAYED) << "nothing to take back yet";
  EXPECT_FALSE(GetMenuState(edit, 1053, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(edit, 1057, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(edit, 1058, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(Win32BackendTest, MenuStatesFollowTheModel) {
  HMENU bar = GetMenu(main);
  EXPECT_TRUE(GetMenuState(bar, 1002, MF_BYCOMMAND) & MF_GRAYED);  // Save As before an Open
  EXPECT_TRUE(GetMenuState(bar, 1011, MF_BYCOMMAND) & MF_CHECKED);
  SendMessageW(main, WM_COMMAND, MAKEWPARAM(1012, 0), 0);  // Large Font
  EXPECT_FALSE(GetMenuState(bar, 1011, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(GetMenuState(bar, 1012, MF_BYCOMMAND) & MF_CHECKED);
  RECT outer{};
  GetWindowRect(main, &outer);
  const double scale = GetDeviceCaps(GetDC(nullptr), LOGPIXELSY) / 96.0;
  EXPECT_NEAR(outer.right - outer.left, 445 * scale, 1);
  // The controls grow with the larger window.
  RECT box{};
  GetWindowRect(Control(113), &box);
  EXPECT_NEAR(box.right - box.left, 60 * scale * 445 / 360, 1);
}

TEST_F(Win32BackendTest, TheWindowsStylesFollowTheFormsBorderStyle) {
  // The layout's sizeable tool window: a caption with the close button only, a sizing border,
  // and a button in the task bar all the same.
  const WindowStyles tool = StylesFor(ui::TFormBorderStyle::bsSizeToolWin);
  EXPECT_EQ(static_cast<DWORD>(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME), tool.style);
  EXPECT_EQ(static_cast<DWORD>(WS_EX_TOOLWINDOW | WS_EX_APPWINDOW), tool.ex_style);
  const DWORD style = static_cast<DWORD>(GetWindowLongW(main, GWL_STYLE));
  const DWORD ex_style = static_cast<DWORD>(GetWindowLongW(main, GWL_EXSTYLE));
  EXPECT_EQ(tool.style | WS_CLIPCHILDREN, style & (tool.style | WS_CLIPCHILDREN | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_EQ(tool.ex_style, ex_style & (WS_EX_TOOLWINDOW | WS_EX_APPWINDOW | WS_EX_DLGMODALFRAME));

  struct Case {
    ui::TFormBorderStyle border;
    DWORD style_has, style_lacks, ex_has, ex_lacks;
  };
  const Case cases[] = {
      {ui::TFormBorderStyle::bsSizeable, WS_THICKFRAME | WS_MAXIMIZEBOX, 0, 0, WS_EX_TOOLWINDOW},
      {ui::TFormBorderStyle::bsSingle, WS_MINIMIZEBOX, WS_THICKFRAME, 0, WS_EX_TOOLWINDOW},
      {ui::TFormBorderStyle::bsDialog, 0, WS_THICKFRAME | WS_MINIMIZEBOX, WS_EX_DLGMODALFRAME, WS_EX_TOOLWINDOW},
      {ui::TFormBorderStyle::bsToolWindow, 0, WS_THICKFRAME | WS_MINIMIZEBOX, WS_EX_TOOLWINDOW, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.border));
    const WindowStyles styles = StylesFor(c.border);
    EXPECT_EQ(static_cast<DWORD>(WS_CAPTION | WS_SYSMENU) | c.style_has,
              styles.style & (WS_CAPTION | WS_SYSMENU | c.style_has | c.style_lacks));
    EXPECT_EQ(static_cast<DWORD>(WS_EX_APPWINDOW) | c.ex_has,
              styles.ex_style & (WS_EX_APPWINDOW | c.ex_has | c.ex_lacks));
  }
}

// The real clipboard and WM_PASTE, as Ctrl+V or the box's context menu send it.
TEST_F(Win32BackendTest, APasteTakesTheClipboardsFirstLineFittedToTheBox) {
  HWND combo_edit = FindWindowExW(Control(400), nullptr, L"Edit", nullptr);
  ASSERT_NE(combo_edit, nullptr);
  struct Case {
    HWND box;
    const ui::TTextControl* model;
    std::wstring clip;
    const wchar_t* expected;  // nullptr: the box keeps its text
  };
  const Case cases[] = {
      {Control(113), &form->MaskEdit13, L"12345678901\r\n22", L"123456789"},  // 9 digits
      {Control(113), &form->MaskEdit13, L"\r\n5", nullptr},
      // 30 bytes of Shift-JIS: fifteen double-byte characters.
      {combo_edit, &form->ComboBox, L"あいうえおかきくけこさしすせそたち\nX", L"あいうえおかきくけこさしすせそ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(base::Utf8FromSjis(base::SjisFromWide(c.clip)));
    // (Wine ends every text block with a zero of its own, so a block without one cannot be
    // had here.)
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (c.clip.size() + 1) * sizeof(wchar_t));
    ASSERT_NE(block, nullptr);
    auto* data = static_cast<wchar_t*>(GlobalLock(block));
    std::copy(c.clip.begin(), c.clip.end(), data);
    data[c.clip.size()] = L'\0';
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(main));
    EmptyClipboard();
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, block), nullptr);
    CloseClipboard();

    const std::wstring before = TextOf(c.box);
    SendMessageW(c.box, EM_SETSEL, 0, -1);
    SendMessageW(c.box, WM_PASTE, 0, 0);
    const std::wstring expected = c.expected != nullptr ? c.expected : before;
    EXPECT_EQ(expected, TextOf(c.box));
    EXPECT_EQ(base::SjisFromWide(expected), c.model->Text());
  }
}

// The window moved to a monitor of another DPI (or the display's scaling changed).
TEST_F(Win32BackendTest, ADpiChangeRelaysOutTheWindowAtTheNewDpi) {
  const UINT dpi = DpiForWindow(main) == 144 ? 192 : 144;
  const double scale = dpi / 96.0;
  RECT suggested{40, 30, 40 + 360 * 3 / 2, 30 + 305 * 3 / 2};
  SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  struct Mode {
    const char* name;
    int width, height;
    double inside;
  };
  const Mode modes[] = {{"Small Font", 360, 305, scale}, {"Large Font", 445, 380, scale * 445 / 360}};
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    if (mode.width == 445) SendMessageW(main, WM_COMMAND, MAKEWPARAM(1012, 0), 0);
    RECT outer{};
    GetWindowRect(main, &outer);
    EXPECT_EQ(40, outer.left);
    EXPECT_EQ(30, outer.top);
    EXPECT_NEAR(outer.right - outer.left, mode.width * scale, 1);
    EXPECT_NEAR(outer.bottom - outer.top, mode.height * scale + MenuRowsBelowFirst(main), 1);
    ExpectStatusBarBelowEveryBox(main);
    const RECT funds = ClientBounds(main, Control(113));
    EXPECT_NEAR(funds.left, 48 * mode.inside, 1);
    EXPECT_NEAR(funds.top, 168 * mode.inside, 1);
    EXPECT_NEAR(funds.right - funds.left, 60 * mode.inside, 1);
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Control(502), WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_NEAR(font.lfHeight, -13 * mode.inside, 1);
  }
  EXPECT_EQ(445, form->Width()) << "the model keeps its 96-DPI size";
}

// The boxes the program shows carry the flags it asks for: icon and buttons, found in the
// real box while it is open.
TEST_F(Win32BackendTest, MessageBoxesShowTheIconAndButtonsAskedFor) {
  const HICON none = nullptr;
  const HICON exclamation = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_EXCLAMATION));
  const HICON question = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_QUESTION));
  const HICON stop = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_HAND));
  ASSERT_NE(exclamation, nullptr);

  std::vector<BoxSeen> seen;
  auto answer = [&](int button) {
    return [&seen, button](HWND box) {
      seen.push_back(ReadBox(box));
      Press(box, button);
    };
  };

  // バージョン情報: OK and no icon.
  {
    ModalSteps steps(main, {answer(IDOK)});
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(1031, 0), 0);
    ASSERT_EQ(1u, steps.Done());
  }
  // 開く with a file that is not there: the error box, OK and the exclamation mark (0x30).
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring missing = std::wstring(temp) + L"fb_edit_no_such_Data999.dat";
  DeleteFileW(missing.c_str());
  {
    ModalSteps steps(main, {ChooseFile(missing), answer(IDOK)});
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(1001, 0), 0);
    ASSERT_EQ(2u, steps.Done());
  }
  // A question with Yes and No; the button pressed is the answer.
  {
    ModalSteps steps(main, {answer(IDNO)});
    EXPECT_EQ(ui::kIdNo, app.MessageBox("?", "FB", ui::kMbYesNo | ui::kMbIconQuestion));
    ASSERT_EQ(1u, steps.Done());
  }
  // An error that leaves a handler: the stop sign.
  {
    ModalSteps steps(main, {answer(IDOK)});
    app.ShowException("x");
    ASSERT_EQ(1u, steps.Done());
  }
  ASSERT_EQ(4u, seen.size());
  EXPECT_NE(std::wstring::npos, seen[0].text.find(L"Version 0.16a"));
  EXPECT_EQ(none, seen[0].icon);
  EXPECT_EQ(std::vector<int>{IDOK}, seen[0].buttons);
  EXPECT_EQ(exclamation, seen[1].icon);
  EXPECT_EQ(std::vector<int>{IDOK}, seen[1].buttons);
  EXPECT_EQ(question, seen[2].icon);
  EXPECT_EQ((std::vector<int>{IDYES, IDNO}), seen[2].buttons);
  EXPECT_EQ(stop, seen[3].icon);
  EXPECT_EQ(std::vector<int>{IDOK}, seen[3].buttons);
}

// A close from outside while a command's box is open (the task bar, the end of the Windows
// session) is carried out once the command has ended, and once only; a size change meanwhile
// is answered by the window without running the form's handlers inside the command.
void CloseDuringACommand(Win32BackendTest& t, UINT message, WPARAM wparam) {
  int resizes = 0;
  auto resize = t.form->OnResize;
  t.form->OnResize = [&resizes, resize](ui::TObject* sender) {
    ++resizes;
    if (resize) resize(sender);
  };
  RECT before{};
  GetWindowRect(t.main, &before);
  bool open_during_box = false;
  RECT during{};
  ModalSteps steps(t.main, {[&](HWND box) {
    SetWindowPos(t.main, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetWindowRect(t.main, &during);
    SendMessageW(t.main, message, wparam, 0);
    open_during_box = IsWindow(t.main) && !t.form->Closed() && t.settings.saves == 0;
    Press(box, IDOK);
  }});
  SendMessageW(t.main, WM_COMMAND, MAKEWPARAM(1031, 0), 0);  // バージョン情報
  ASSERT_EQ(1u, steps.Done());
  EXPECT_TRUE(open_during_box) << "closed under the command's box";
  EXPECT_EQ(0, resizes);
  EXPECT_EQ(before.right - before.left, during.right - during.left);
  EXPECT_EQ(before.bottom - before.top, during.bottom - during.top);
  EXPECT_TRUE(t.form->Closed());
  EXPECT_TRUE(t.app.Terminated());
  EXPECT_EQ(1, t.settings.saves);
  EXPECT_FALSE(IsWindow(t.main));
}

TEST_F(Win32BackendTest, ACloseDuringACommandWaitsForItsEnd) { CloseDuringACommand(*this, WM_CLOSE, 0); }

TEST_F(Win32BackendTest, TheEndOfTheSessionDuringACommandClosesAfterIt) {
  CloseDuringACommand(*this, WM_ENDSESSION, TRUE);
}

TEST_F(Win32BackendTest, ClosingTheWindowSavesTheSettingsAndEndsTheApplication) {
  SendMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(std::optional<uint32_t>(kFontSizeSmall), settings.saved);
  EXPECT_TRUE(app.Terminated());
  EXPECT_FALSE(IsWindow(main));
  EXPECT_EQ(backend->MainWindow(), nullptr);
}

// --- The restore dialog: a form shown modally ---

// Restore points of the tests in a temporary folder, never the prefix's own.
testsupport::BackupFolderEnvironment* const kBackups = static_cast<testsupport::BackupFolderEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new testsupport::BackupFolderEnvironment));

class RestoreDialogTest : public Win32BackendTest {
 public:
  void SetUp() override {
    Win32BackendTest::SetUp();
    // Two restore points: the save alone, then the save with its slot list.
    const base::Path save = files / "Data001.dat";
    testsupport::WriteBytes(save, testsupport::SaveBytes(testsupport::DefaultSampleSave()));
    testsupport::WriteText(files / "PlayList.dat", testsupport::PlayListText(5));
    datafiles::RestorePointStore store(backups.native());
    ASSERT_TRUE(store.Make(datafiles::RestoreAction::SaveAs, {save.native()}));
    ASSERT_TRUE(store.Make(datafiles::RestoreAction::Save, {save.native(), (files / "PlayList.dat").native()}));
    // A line added since: restoring the newest point would change the slot list.
    testsupport::WriteText(files / "PlayList.dat", testsupport::PlayListText(6));
    dialog = std::make_unique<TRestoreDialog>(app, store, RestoreDialogHost{});
  }
  void TearDown() override {
    dialog.reset();
    Win32BackendTest::TearDown();
  }
  base::Path backups = files / "backups";
  std::unique_ptr<TRestoreDialog> dialog;
};

TEST_F(RestoreDialogTest, IsADialogOfTheMainWindowThatShowsAndHearsItsModel) {
  HWND shown = nullptr;
  ModalSteps steps(nullptr, {[&](HWND d) {
    shown = d;
    EXPECT_EQ(L"#32770", ClassOf(d));
    EXPECT_EQ(main, GetWindow(d, GW_OWNER));
    EXPECT_FALSE(IsWindowEnabled(main)) << "the main window takes no input meanwhile";
    EXPECT_EQ(L"バックアップから復元", TextOf(d));
    // Its size: the form's at the window's DPI.
    const double scale = DpiForWindow(d) / 96.0;
    RECT outer{};
    GetWindowRect(d, &outer);
    EXPECT_NEAR(outer.right - outer.left, 650 * scale, 1);
    EXPECT_NEAR(outer.bottom - outer.top, 480 * scale, 1);

    HWND list = GetDlgItem(d, kRestoreListId);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(L"SysListView32", ClassOf(list));
    const LONG style = GetWindowLongW(list, GWL_STYLE);
    EXPECT_EQ(LVS_REPORT, style & LVS_TYPEMASK);
    EXPECT_TRUE(style & LVS_SINGLESEL);
    EXPECT_TRUE(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT);
    // The model's columns (128, 330 and 148 wide at 96 DPI), side by side within the list.
    const wchar_t* const headers[] = {L"日時", L"内容", L"セーブ"};
    LONG total = 0;
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(headers[c], ColumnText(list, c));
      total += static_cast<LONG>(SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0));
    }
    RECT inside{};
    GetClientRect(list, &inside);
    EXPECT_LE(total, inside.right);
    EXPECT_GE(total, std::lround((128 + 330 + 148) * scale) - 4 * scale) << "the columns take the list's width";
    const auto& rows = dialog->List.Rows();
    ASSERT_EQ(2u, rows.size());
    ASSERT_EQ(2, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int r = 0; r < 2; ++r) {
      for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(testing::Message() << "row " << r << ", column " << c);
        const std::wstring text = CellText(list, r, c);
        EXPECT_EQ(Wide(rows[size_t(r)][size_t(c)]), text);
        // Whatever face stands in for the layout's, no text is cut short.
        EXPECT_GT(SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0),
                  SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
      }
    }
    EXPECT_EQ(L"上書き保存 Data001.dat, PlayList.dat", CellText(list, 0, 1)) << "newest first";
    EXPECT_EQ(L"復元ポイントの一覧", AccessibleNameOf(list));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, kRestoreEmptyLabelId))) << "the list is not empty";
    EXPECT_EQ(0, SelectedRow(list));
    EXPECT_EQ(list, GetFocus()) << "the first control in tab order has the keyboard";
    EXPECT_EQ(dialog->FocusedControl(), &dialog->List);
    const struct {
      int id;
      const wchar_t* caption;
    } buttons[] = {{kRestoreButtonId, L"復元(&R)"}, {kOpenBackupFolderButtonId, L"バックアップフォルダを開く(&B)"}, {IDCANCEL, L"閉じる"}};
    for (const auto& b : buttons) {
      HWND button = GetDlgItem(d, b.id);
      ASSERT_NE(button, nullptr) << b.id;
      EXPECT_EQ(L"Button", ClassOf(button));
      EXPECT_EQ(BS_PUSHBUTTON, GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK & ~BS_DEFPUSHBUTTON);
      EXPECT_EQ(b.caption, TextOf(button));
    }
    HWND restore = GetDlgItem(d, kRestoreButtonId);
    EXPECT_TRUE(IsWindowEnabled(restore));

    // The second list: what restoring the selected point would change, and how many rows.
    HWND preview = GetDlgItem(d, kRestorePreviewListId);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(L"復元で変わる内容", AccessibleNameOf(preview));
    EXPECT_EQ(L"SysListView32", ClassOf(preview));
    EXPECT_EQ(LVS_REPORT, GetWindowLongW(preview, GWL_STYLE) & LVS_TYPEMASK);
    const wchar_t* const previewHeaders[] = {L"ファイル", L"対象", L"項目", L"今", L"復元後"};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(previewHeaders[c], ColumnText(preview, c));
    ASSERT_EQ(2, SendMessageW(preview, LVM_GETITEMCOUNT, 0, 0));  // line 5's two texts
    EXPECT_EQ(L"PlayList.dat", CellText(preview, 0, 0));
    EXPECT_EQ(L"Data005.dat", CellText(preview, 0, 1));
    EXPECT_EQ(L"（行なし）", CellText(preview, 1, 4));
    for (int c = 0; c < 5; ++c) {
      const std::wstring text = CellText(preview, 1, c);
      EXPECT_GT(SendMessageW(preview, LVM_GETCOLUMNWIDTH, c, 0),
                SendMessageW(preview, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())))
          << "column " << c;
    }
    EXPECT_EQ(L"2 件の違い", TextOf(GetDlgItem(d, kRestorePreviewCountId)));

    // The person moves down a row: the model hears of it, and nothing echoes back.
    SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    SendMessageW(list, WM_KEYUP, VK_DOWN, 0);
    Pump();
    EXPECT_EQ(1, dialog->List.ItemIndex());
    EXPECT_EQ(1, SelectedRow(list));
    EXPECT_TRUE(IsWindowEnabled(restore));
    EXPECT_EQ(0, SendMessageW(preview, LVM_GETITEMCOUNT, 0, 0)) << "the save alone is as it was";
    EXPECT_EQ(L"違いはありません", TextOf(GetDlgItem(d, kRestorePreviewCountId)));
    // A click below the rows leaves none selected: 復元 cannot be pressed.
    RECT client{};
    GetClientRect(list, &client);
    const LPARAM below = MAKELPARAM(client.right / 2, client.bottom - 4);
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, below);
    SendMessageW(list, WM_LBUTTONUP, 0, below);
    Pump();
    EXPECT_EQ(-1, SelectedRow(list));
    EXPECT_EQ(-1, dialog->List.ItemIndex());
    EXPECT_FALSE(IsWindowEnabled(restore));
    // The program selects a row: the list shows it, and 復元 can be pressed again.
    dialog->List.SetItemIndex(0);
    EXPECT_EQ(0, SelectedRow(list));
    EXPECT_TRUE(IsWindowEnabled(restore));

    // Esc, as the dialog manager reads it from the loop: the 閉じる button's result.
    PostMessageW(list, WM_KEYDOWN, VK_ESCAPE, 0);
  }});
  EXPECT_EQ(ui::kIdCancel, dialog->ShowModal());
  EXPECT_EQ(1u, steps.Done());
  EXPECT_FALSE(IsWindow(shown));
  EXPECT_TRUE(IsWindowEnabled(main));
}

TEST_F(RestoreDialogTest, EveryWayOfClosingItGivesCancel) {
  const struct {
    const char* what;
    std::function<void(HWND)> close;
  } cases[] = {
      {"閉じる", [](HWND d) { PostMessageW(GetDlgItem(d, IDCANCEL), BM_CLICK, 0, 0); }},
      {"the caption's close button", [](HWND d) { PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"Esc on a button", [](HWND d) { PostMessageW(GetDlgItem(d, kOpenBackupFolderButtonId), WM_KEYDOWN, VK_ESCAPE, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ModalSteps steps(nullptr, {c.close});
    EXPECT_EQ(ui::kIdCancel, dialog->ShowModal());
    EXPECT_EQ(1u, steps.Done());
    EXPECT_TRUE(IsWindowEnabled(main));
  }
}

// Enter on a row and the access key of 復元 ask its question, as the button does, through the
// dialog manager of the dialog's own loop; No leaves the dialog up.
TEST_F(RestoreDialogTest, EnterOnARowAndItsAccessKeyAskAsRestoreDoes) {
  std::vector<std::wstring> asked;
  const auto no = [&](HWND box) {
    asked.push_back(ReadBox(box).text.substr(0, 23));
    Press(box, IDNO);
  };
  ModalSteps steps(nullptr, {[&](HWND d) { PostMessageW(GetDlgItem(d, kRestoreListId), WM_KEYDOWN, VK_RETURN, 0); },
                             no,
                             // The same on what a restore of the point would change.
                             [&](HWND d) { PostMessageW(GetDlgItem(d, kRestorePreviewListId), WM_KEYDOWN, VK_RETURN, 0); },
                             no,
                             [&](HWND d) {
                               // Alt+R, as the keyboard sends it to the focused control.
                               PostMessageW(GetDlgItem(d, kRestoreListId), WM_SYSCHAR, L'r', 1 << 29);
                             },
                             no, [&](HWND d) { PostMessageW(GetDlgItem(d, kRestoreListId), WM_KEYDOWN, VK_ESCAPE, 0); }});
  EXPECT_EQ(ui::kIdCancel, dialog->ShowModal());
  EXPECT_EQ(7u, steps.Done());
  ASSERT_EQ(3u, asked.size());
  for (const std::wstring& text : asked) EXPECT_EQ(L"次のファイルをバックアップの内容に戻しますか？", text);
}

// The question of 復元 belongs to the dialog; answered No, the dialog stays up. A close of the
// main window meanwhile waits for the end of the command, and the end of the session may
// not come while the dialog waits for the person.
TEST_F(RestoreDialogTest, ItsBoxesAreItsOwnAndTheMainWindowClosesOnlyAfterIt) {
  testsupport::UseBackupFolder(backups);
  HWND shown = nullptr;
  HWND owner_of_box = nullptr;
  LRESULT session = -1;
  bool open_after_close = false;
  ModalSteps steps(nullptr, {[&](HWND d) {
                               shown = d;
                               session = SendMessageW(main, WM_QUERYENDSESSION, 0, 0);
                               SendMessageW(main, WM_CLOSE, 0, 0);
                               open_after_close = IsWindow(main) && IsWindow(d) && !form->Closed();
                               PostMessageW(GetDlgItem(d, kRestoreButtonId), BM_CLICK, 0, 0);
                             },
                             [&](HWND box) {
                               owner_of_box = GetWindow(box, GW_OWNER);
                               EXPECT_EQ(L"次のファイルをバックアップの内容に戻しますか？", ReadBox(box).text.substr(0, 23));
                               Press(box, IDNO);
                             },
                             [&](HWND d) {
                               EXPECT_EQ(shown, d) << "the dialog is up again";
                               Press(d, IDCANCEL);
                             }});
  SendMessageW(main, WM_COMMAND, MAKEWPARAM(1005, 0), 0);  // バックアップから復元
  testsupport::UseBackupFolder(kBackups->Folder());
  EXPECT_EQ(3u, steps.Done());
  EXPECT_EQ(shown, owner_of_box);
  EXPECT_EQ(FALSE, session);
  EXPECT_TRUE(open_after_close) << "closed under the dialog";
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(1, settings.saves);
}

// --- The menu's short-cut key and the end of the Windows session ---

TEST_F(Win32BackendTest, CtrlSIsShownInTheMenuAndSavesThroughTheMessageLoop) {
  wchar_t caption[64] = {};
  GetMenuStringW(GetMenu(main), 1004, caption, 64, MF_BYCOMMAND);
  EXPECT_STREQ(L"上書き保存(&V)\tCtrl+S", caption);

  const base::Path save = OpenSample();
  SetWindowTextW(Control(103), L"123");  // combat
  // The key as the keyboard brings it to the box with the focus, Ctrl held; then a close,
  // which asks nothing once the change is saved.
  BYTE keys[256] = {};
  ASSERT_TRUE(GetKeyboardState(keys));
  BYTE with_ctrl[256];
  std::copy(keys, keys + 256, with_ctrl);
  with_ctrl[VK_CONTROL] = with_ctrl[VK_LCONTROL] = 0x80;
  SetKeyboardState(with_ctrl);
  PostMessageW(Control(103), WM_KEYDOWN, 'S', 0x001F0001);
  PostMessageW(Control(103), WM_KEYUP, 'S', 0xC01F0001);
  PostMessageW(main, WM_CLOSE, 0, 0);
  std::vector<std::wstring> boxes;
  ModalSteps steps(main, {[&](HWND box) {
                            boxes.push_back(ReadBox(box).text);
                            SetKeyboardState(keys);
                            Press(box, IDNO);
                          }});
  backend->RunMessageLoop();
  SetKeyboardState(keys);
  EXPECT_TRUE(boxes.empty()) << "asked: " << base::Utf8FromSjis(base::SjisFromWide(boxes[0]));
  EXPECT_TRUE(form->Closed());
  // What Save As writes: the typed value, and the item rules applied to the stored character.
  testsupport::SampleSave expected = testsupport::DefaultSampleSave();
  expected.characters[0].combat = 123;
  expected.characters[0].itemBonus = datafiles::ItemBonusTable[size_t(expected.characters[0].itemIndex)];
  EXPECT_EQ(testsupport::SaveBytes(expected), testsupport::ReadBytes(save));
}

// F1 reaches the guide command from a box, through the message loop's keys; the bar shows the
// caption alone. The page is missing beside this "exe": the box names where it was looked for.
TEST_F(Win32BackendTest, F1FromABoxRunsTheGuideCommand) {
  wchar_t caption[64] = {};
  GetMenuStringW(GetMenu(main), 1032, caption, 64, MF_BYCOMMAND);
  EXPECT_STREQ(L"使い方(&H)", caption);
  app.SetExeName((files.path() / "fb_edit.exe").native());

  SetFocus(Control(103));
  PostMessageW(Control(103), WM_KEYDOWN, VK_F1, 0x003B0001);
  PostMessageW(Control(103), WM_KEYUP, VK_F1, 0xC03B0001);
  PostMessageW(main, WM_CLOSE, 0, 0);
  std::vector<std::wstring> boxes;
  ModalSteps steps(main, {[&](HWND box) {
                            boxes.push_back(ReadBox(box).text);
                            Press(box, IDOK);
                          }});
  backend->RunMessageLoop();
  ASSERT_EQ(boxes.size(), 1u);
  const std::wstring page = (files.path() / std::filesystem::u8path("使い方.html")).wstring();
  EXPECT_EQ(boxes[0].substr(0, boxes[0].find(L"\n\n")), L"使い方ガイドが見つかりません\n" + page);
  EXPECT_TRUE(form->Closed());
}

// Labels and the divider line: fixed black in the normal theme, whatever the system's colours;
// the theme's text-on-face colour in a high-contrast theme. Tried with the colours of High
// Contrast Black (white on black), under which fixed black is invisible.
TEST_F(Win32BackendTest, LabelsAndTheLineTakeTheHighContrastThemesColours) {
  const int elements[] = {COLOR_BTNFACE, COLOR_BTNTEXT, COLOR_WINDOWTEXT};
  const COLORREF before[] = {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_WINDOWTEXT)};
  const COLORREF black_theme[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255)};
  ASSERT_TRUE(SetSysColors(3, elements, black_theme));
  struct Restore {
    const int* e;
    const COLORREF* c;
    ~Restore() { SetSysColors(3, e, c); }
  } restore{elements, before};

  // A dark scheme without the high-contrast flag: black on that face would vanish, so the
  // labels and the line take the scheme's text colour.
  const StaticColors normal = MainWindowColors(false);
  EXPECT_EQ(normal.labelText, RGB(255, 255, 255));
  EXPECT_EQ(normal.otherText, RGB(255, 255, 255));
  EXPECT_EQ(normal.face, RGB(0, 0, 0));
  EXPECT_EQ(normal.lineBrush, GetSysColorBrush(COLOR_BTNTEXT));
  const StaticColors contrast = MainWindowColors(true);
  EXPECT_EQ(contrast.labelText, RGB(255, 255, 255));
  EXPECT_EQ(contrast.otherText, RGB(255, 255, 255));
  EXPECT_EQ(contrast.face, RGB(0, 0, 0));
  EXPECT_EQ(contrast.lineBrush, GetSysColorBrush(COLOR_BTNTEXT));
  EXPECT_EQ(LabelTextColor(contrast, ui::FontColor::Black), RGB(255, 255, 255));

  // The window asks the theme in force (normal here) when a label or the line is painted.
  auto paint = [&](int id, COLORREF& text) {
    HWND control = Control(id);
    HDC dc = GetDC(control);
    SetTextColor(dc, RGB(1, 2, 3));
    const LRESULT brush = SendMessageW(main, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
    text = GetTextColor(dc);
    ReleaseDC(control, dc);
    return reinterpret_cast<HGDIOBJ>(brush);
  };
  COLORREF text = 0;
  ASSERT_FALSE(HighContrastOn()) << "the prefix runs in the normal theme";
  paint(502, text);  // 戦闘力
  EXPECT_EQ(text, RGB(255, 255, 255));
  EXPECT_EQ(paint(402, text), GetSysColorBrush(COLOR_BTNTEXT));  // the divider line

  // Which colour reads on which face: the layout's black wherever it stays readable.
  const struct {
    COLORREF face, buttonText, label;
  } schemes[] = {
      {RGB(240, 240, 240), RGB(0, 0, 0), RGB(0, 0, 0)},          // the usual light face
      {RGB(212, 208, 200), RGB(255, 255, 255), RGB(0, 0, 0)},    // a light face, whatever its text
      {RGB(32, 32, 32), RGB(230, 230, 230), RGB(230, 230, 230)}, // dark: the scheme's text
      {RGB(40, 40, 90), RGB(20, 20, 20), RGB(255, 255, 255)},    // dark with dark text: white
  };
  for (const auto& scheme : schemes) {
    const COLORREF colours[] = {scheme.face, scheme.buttonText, RGB(0, 0, 0)};
    ASSERT_TRUE(SetSysColors(3, elements, colours));
    EXPECT_EQ(MainWindowColors(false).labelText, scheme.label) << std::hex << scheme.face;
    EXPECT_TRUE(ReadableOn(MainWindowColors(false).labelText, scheme.face) || scheme.label == RGB(0, 0, 0));
  }
  EXPECT_NEAR(ContrastRatio(RGB(0, 0, 0), RGB(255, 255, 255)), 21.0, 0.01);
  ASSERT_TRUE(SetSysColors(3, elements, black_theme));

  // A high-contrast theme switched on while the window is up, where the system lets a program
  // switch it (wine 8 does not: SPI_SETHIGHCONTRAST is not implemented there).
  HIGHCONTRASTW on{};
  on.cbSize = sizeof on;
  on.dwFlags = HCF_HIGHCONTRASTON;
  if (SystemParametersInfoW(SPI_SETHIGHCONTRAST, sizeof on, &on, SPIF_SENDCHANGE) && HighContrastOn()) {
    SendMessageW(main, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    paint(502, text);
    EXPECT_EQ(text, RGB(255, 255, 255));
    EXPECT_EQ(paint(402, text), GetSysColorBrush(COLOR_BTNTEXT));
    HIGHCONTRASTW off{};
    off.cbSize = sizeof off;
    SystemParametersInfoW(SPI_SETHIGHCONTRAST, sizeof off, &off, SPIF_SENDCHANGE);
  } else {
    std::printf("note: this system does not let a program switch the high-contrast theme\n");
  }
}

TEST_F(Win32BackendTest, TheEndOfTheSessionAsksAboutUnsavedChangesOnce) {
  std::vector<std::wstring> asked;
  std::vector<int> answers;
  auto answer = [&](HWND box) {
    asked.push_back(ReadBox(box).text);
    const int button = answers.empty() ? IDCANCEL : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    Press(box, button);
  };
  // Nothing unsaved: the session may end at once.
  {
    ModalSteps steps(main, {answer});
    EXPECT_EQ(TRUE, SendMessageW(main, WM_QUERYENDSESSION, 0, 0));
    SendMessageW(main, WM_ENDSESSION, FALSE, 0);  // another program kept it going
    EXPECT_TRUE(asked.empty());
  }
  const base::Path save = OpenSample();
  const std::vector<uint8_t> before = testsupport::ReadBytes(save);
  SetWindowTextW(Control(103), L"123");
  {
    answers = {IDCANCEL, IDNO, IDNO};
    ModalSteps steps(main, {answer, answer, answer});
    EXPECT_EQ(FALSE, SendMessageW(main, WM_QUERYENDSESSION, 0, 0));
    EXPECT_TRUE(IsWindow(main));
    EXPECT_EQ(0, settings.saves);
    EXPECT_EQ(TRUE, SendMessageW(main, WM_QUERYENDSESSION, 0, 0));
    SendMessageW(main, WM_ENDSESSION, TRUE, 0);
  }
  ASSERT_EQ(2u, asked.size()) << "asked again at the end";
  EXPECT_EQ(L"変更を保存しますか？", asked[0]);
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(1, settings.saves);
  EXPECT_EQ(before, testsupport::ReadBytes(save));
}

TEST(FilterListTest, PairsBecomeTheDoubleNulListOfTheCommonDialogs) {
  EXPECT_EQ(std::wstring(L"\x30BB\x30FC\x30D6\x30C7\x30FC\x30BF\0Data*.dat\0\0", 18),
            FilterList(base::SjisFromUtf8("セーブデータ|Data*.dat")));
  EXPECT_EQ(std::wstring(L"A\0*.a\0B\0*.b\0\0", 13), FilterList("A|*.a|B|*.b"));
  EXPECT_EQ(L"", FilterList(""));
}

// The program's own errors, the data layer's and the dialogs', reach the error box as the
// Shift-JIS text they carry, whatever the system's code page.
TEST(SjisErrorTextTest, TheProgramsOwnErrorsKeepTheirShiftJisText) {
  const std::string message = base::SjisFromUtf8("フォルダのダイアログを表示できません");
  EXPECT_EQ(message, SjisErrorText(DialogError(message)));
  EXPECT_EQ(message, SjisErrorText(datafiles::AppError(message)));
  EXPECT_EQ("bad allocation", SjisErrorText(std::runtime_error("bad allocation")));
}


// A drop as Explorer makes it: a DROPFILES header, then the paths, each ending in a zero, and
// one more zero.
HDROP MakeDrop(const std::vector<std::wstring>& paths) {
  size_t units = 1;
  for (const std::wstring& p : paths) units += p.size() + 1;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + units * sizeof(wchar_t));
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  auto* text = reinterpret_cast<wchar_t*>(header + 1);
  for (const std::wstring& p : paths) {
    std::copy(p.begin(), p.end(), text);
    text += p.size() + 1;
  }
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

TEST_F(Win32BackendTest, ADroppedOrHandedOverSaveOpensFromTheMessageLoop) {
  const base::Path first = files / "Data001.dat";
  const base::Path second = files / "Data002.dat";
  testsupport::WriteBytes(first, testsupport::SaveBytes(testsupport::DefaultSampleSave()));
  testsupport::WriteBytes(second, testsupport::SaveBytes(testsupport::DefaultSampleSave()));

  // Several files dropped: the first one opens, a bare name taken in the folder current at
  // the drop, even when the folder has changed before the file is opened.
  wchar_t before[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, before);
  ASSERT_TRUE(SetCurrentDirectoryW(files.path().c_str()));
  SendMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({L"Data001.dat", second.wstring()})), 0);
  SetCurrentDirectoryW(before);
  Pump();
  EXPECT_NE(std::wstring::npos, TextOf(main).find(first.wstring())) << TextOf(main);

  // Another copy's message: only our tag, a whole absolute path with its zero inside the data.
  const std::wstring path = second.wstring();
  const std::wstring bare = L"Data002.dat";
  const struct {
    const char* what;
    ULONG_PTR tag;
    const std::wstring& text;
    DWORD bytes;
    BOOL taken;
  } cases[] = {
      {"another tag", kOpenFileTag + 1, path, DWORD((path.size() + 1) * sizeof(wchar_t)), FALSE},
      {"no zero within", kOpenFileTag, path, DWORD(path.size() * sizeof(wchar_t)), FALSE},
      {"an odd length", kOpenFileTag, path, DWORD((path.size() + 1) * sizeof(wchar_t) - 1), FALSE},
      {"a relative name", kOpenFileTag, bare, DWORD((bare.size() + 1) * sizeof(wchar_t)), FALSE},
      {"ours", kOpenFileTag, path, DWORD((path.size() + 1) * sizeof(wchar_t)), TRUE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    COPYDATASTRUCT data{c.tag, c.bytes, const_cast<wchar_t*>(c.text.c_str())};
    EXPECT_EQ(c.taken, SendMessageW(main, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
    Pump();
    EXPECT_EQ(c.taken, TextOf(main).find(L"Data002.dat") != std::wstring::npos);
  }
}

// A second start finds this window by its mark, which goes with the window.
TEST_F(Win32BackendTest, TheWindowCarriesTheMarkOfTheCopyThatTakesFiles) {
  EXPECT_EQ(GetPropW(main, kHandOverProperty), reinterpret_cast<HANDLE>(kOpenFileTag));
  EXPECT_EQ(FindReceiver(), main);
  backend->DestroyWindows();
  EXPECT_EQ(FindReceiver(), nullptr);
}

// Another program hooked every control as it was made and took its GWLP_USERDATA first: the
// window is built all the same, the user data stays that program's, and our procedures still
// stand in front of the controls (typing is filtered, the names are answered).
class ForeignUserDataTest : public Win32BackendTest {
 public:
  static constexpr LONG_PTR kForeign = 0x5EED;
  void SetUp() override {
    hook_ = SetWindowsHookExW(WH_CBT, TakeUserData, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook_, nullptr);
    Win32BackendTest::SetUp();
    UnhookWindowsHookEx(hook_);
  }

 private:
  static LRESULT CALLBACK TakeUserData(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_CREATEWND && (reinterpret_cast<CBT_CREATEWNDW*>(lparam)->lpcs->style & WS_CHILD))
      SetWindowLongPtrW(reinterpret_cast<HWND>(wparam), GWLP_USERDATA, kForeign);
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }
  HHOOK hook_ = nullptr;
};

TEST_F(ForeignUserDataTest, TheWindowIsBuiltAndOurProceduresStillWork) {
  HWND combo_edit = FindWindowExW(Control(400), nullptr, L"Edit", nullptr);
  ASSERT_NE(combo_edit, nullptr);
  for (HWND control : {Control(113), Control(400), combo_edit, Control(301)})
    EXPECT_EQ(GetWindowLongPtrW(control, GWLP_USERDATA), kForeign);

  Type(Control(113), L"12345678901");
  EXPECT_EQ(L"123456789", TextOf(Control(113)));
  EXPECT_EQ("123456789", form->MaskEdit13.Text());
  Type(combo_edit, L"あいうえおかきくけこさしすせそたち");
  EXPECT_EQ(L"あいうえおかきくけこさしすせそ", TextOf(combo_edit));
  EXPECT_EQ(AccessibleNameOf(Control(103)), Wide(base::SjisFromUtf8("戦闘力")));
  EXPECT_EQ(AccessibleNameOf(Control(301)), Wide(base::SjisFromUtf8("キャラクター 1")));
}

}  // namespace
}  // namespace editor::win32

namespace editor::win32 {
namespace {

// The form's timer runs as the window's system timer: a save written by another program while
// the window is up is taken in through the message loop's WM_TIMER.
TEST_F(Win32BackendTest, TheFormsTimerTicksThroughTheMessageLoop) {
  const base::Path save = OpenSample();
  ASSERT_TRUE(form->FollowTimer.Enabled());
  form->FollowTimer.SetInterval(20);  // mirrored: the system's timer set again
  testsupport::SampleSave game = testsupport::DefaultSampleSave();
  game.world.funds = 4242;
  testsupport::WriteBytes(save, testsupport::SaveBytes(game));
  for (int i = 0; i < 300 && TextOf(Control(113)) != L"4242"; ++i) {
    Pump();
    Sleep(10);
  }
  EXPECT_EQ(TextOf(Control(113)), L"4242");
}

}  // namespace
}  // namespace editor::win32
