// The native window against the real Win32 controls of wine, in-process: what the person does
// in a native control reaches the model, what the model changes shows natively, and neither
// echoes back. The window stays hidden; messages are sent as the system sends them.
#include <windows.h>
#include <commctrl.h>
#undef MessageBox

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>
#include <optional>
#include <string>

#include "base/text_encoding.h"
#include "editor/form/ufb_edit.h"
#include "editor/settings.h"
#include "editor/win32/dpi.h"
#include "editor/win32/native_dialogs.h"
#include "editor/win32/win32_backend.h"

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
    return true;
  }
  std::optional<uint32_t> saved;
};

std::wstring TextOf(HWND window) {
  wchar_t buffer[256] = {};
  GetWindowTextW(window, buffer, 256);
  return buffer;
}

class Win32BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
  // Types as the keyboard does: one WM_CHAR per character.
  void Type(HWND box, const wchar_t* text) {
    for (const wchar_t* c = text; *c != L'\0'; ++c) SendMessageW(box, WM_CHAR, *c, 1);
  }

  ui::TApplication app;
  NoSettings settings;
  std::unique_ptr<Win32Backend> backend;
  std::unique_ptr<TForm1> form;
  HWND main = nullptr;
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
  EXPECT_NEAR(outer.bottom - outer.top, 305 * scale, 1);
  EXPECT_EQ(L"戦闘力", TextOf(Control(502)));
}

// Where a control stands in the window's client area, in pixels.
RECT ClientBounds(HWND main, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
  return r;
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
    EXPECT_NEAR(outer.bottom - outer.top, mode.height * scale, 1);
    // Funds: (48, 168), 60 by 20; the day spin: (176, 144), 16 by 20.
    const RECT funds = ClientBounds(main, Control(113));
    EXPECT_NEAR(funds.left, 48 * mode.inside, 1);
    EXPECT_NEAR(funds.top, 168 * mode.inside, 1);
    EXPECT_NEAR(funds.right - funds.left, 60 * mode.inside, 1);
    EXPECT_NEAR(funds.bottom - funds.top, 20 * mode.inside, 1);
    const RECT day = ClientBounds(main, Control(212));
    EXPECT_NEAR(day.left, 176 * mode.inside, 1);
    EXPECT_NEAR(day.right - day.left, 16 * mode.inside, 1);
    // The labels' font: 13 pixels of character height at 96 DPI in Small Font mode.
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Control(502), WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_NEAR(font.lfHeight, -13 * mode.inside, 1);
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
  // The size menu, highlighted on the bar, has a hint of its own.
  SendMessageW(main, WM_MENUSELECT, MAKEWPARAM(1, MF_POPUP), reinterpret_cast<LPARAM>(GetMenu(main)));
  EXPECT_EQ(L"画面プロパティでのフォントサイズを指定します", TextOf(Control(401)));
  SendMessageW(main, WM_MENUSELECT, MAKEWPARAM(0xFFFF, 0xFFFF), 0);
  EXPECT_EQ(L"", TextOf(Control(401)));

  // Esc closes a pop-up and leaves its opener highlighted, reported by the pop-up's close only.
  SendMessageW(main, WM_ENTERMENULOOP, FALSE, 0);
  HMENU sizes = GetSubMenu(GetMenu(main), 1);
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

TEST_F(Win32BackendTest, ClosingTheWindowSavesTheSettingsAndEndsTheApplication) {
  SendMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(std::optional<uint32_t>(kFontSizeSmall), settings.saved);
  EXPECT_TRUE(app.Terminated());
  EXPECT_FALSE(IsWindow(main));
  EXPECT_EQ(backend->MainWindow(), nullptr);
}

TEST(FilterListTest, PairsBecomeTheDoubleNulListOfTheCommonDialogs) {
  EXPECT_EQ(std::wstring(L"\x30BB\x30FC\x30D6\x30C7\x30FC\x30BF\0Data*.dat\0\0", 18),
            FilterList(base::SjisFromUtf8("セーブデータ|Data*.dat")));
  EXPECT_EQ(std::wstring(L"A\0*.a\0B\0*.b\0\0", 13), FilterList("A|*.a|B|*.b"));
  EXPECT_EQ(L"", FilterList(""));
}

}  // namespace
}  // namespace editor::win32
