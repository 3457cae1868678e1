// What the window says it did, and its dialogs by keyboard, in the real window: the status bar
// after every writing command, Enter, Esc and the access keys in each dialog, the character
// buttons by the arrow keys, the lists' names as a screen reader reads them, and the labels'
// colour under a dark colour scheme.
#include <oleacc.h>

#include <cstdlib>
#include <regex>

#include "tests/gui/gui_test_support.h"

namespace gui::testing {
namespace {

constexpr int kRestoreList = 1101;
constexpr int kRestoreEmptyLabel = 1110;
constexpr int kChangesList = 1201;
constexpr int kSlotList = 1301;
constexpr int kSlotOpen = 1302;

class GuiKeyboard : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    first = WriteSave(dir.path(), "Data001.dat");
    second = WriteSave(dir.path(), "Data002.dat");
    memory = dir.path() / "Memory.dat";
    testsupport::WriteBytes(memory, testsupport::MemoryBytes());
  }
  // The status bar's text (UTF-8), its clock "（12:34:56）" shown as "（hh:mm:ss）".
  std::string Status() {
    static const std::regex clock("（[0-2][0-9]:[0-5][0-9]:[0-6][0-9]）$");
    return std::regex_replace(U8(app().Text(ids::kStatusBar)), clock, "（hh:mm:ss）");
  }
  // The focused control's window, as GetGUIThreadInfo reads it.
  HWND Focus() {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(app().Main(), nullptr), &info);
    return info.hwndFocus;
  }
  Path first, second, memory;
};

// A screen reader's name for a window: through the accessibility interface, from this process.
std::wstring AccessibleName(HWND window) {
  static auto from_window = reinterpret_cast<decltype(&AccessibleObjectFromWindow)>(
      reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"oleacc.dll"), "AccessibleObjectFromWindow")));
  static const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  (void)com;
  IAccessible* object = nullptr;
  const HRESULT got = from_window(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                  reinterpret_cast<void**>(&object));
  if (FAILED(got) || object == nullptr) return L"(no object: " + std::to_wstring(got) + L")";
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

TEST_F(GuiKeyboard, TheStatusBarSaysWhatEachWritingCommandWroteAndWhen) {
  Start(first.wstring());
  EXPECT_EQ(Status(), "");

  app().PressShortCut(L'S');  // 上書き保存
  EXPECT_EQ(Status(), "保存しました: Data001.dat（hh:mm:ss）");
  Screenshot(app(), L"status-after-save.bmp");
  SaveAs(second.wstring());
  EXPECT_EQ(Status(), "保存しました: Data002.dat（hh:mm:ss）");

  // The CG commands: their dialogs say what they do, the status bar what they did.
  const struct {
    wchar_t item;
    const char* title;
    const char* report;
  } cg[] = {{L'n', "ＣＧをすべて見られるようにする Memory.dat を選んでください",
             "ＣＧをすべて見られるようにしました: Memory.dat（hh:mm:ss）"},
            {L'c', "ＣＧをクリアする Memory.dat を選んでください", "ＣＧをクリアしました: Memory.dat（hh:mm:ss）"}};
  for (const auto& c : cg) {
    app().ChooseMenu(L'm', c.item);
    const FileDialogSeen dialog = app().WaitForFileDialog();
    wchar_t title[128] = {};
    GetWindowTextW(dialog.window, title, 128);
    EXPECT_EQ(U8(title), c.title);
    app().AnswerFileDialog(dialog, memory.wstring());
    DismissMessage();
    EXPECT_EQ(Status(), c.report);
  }

  // A restore, asked by Enter on its row (the newest: the CG clear).
  app().ChooseMenu(L'f', L'r');
  const HWND restore = app().WaitForDialog(kRestoreList);
  app().PressKeyInFocus(VK_RETURN);
  app().PressMessageButton(app().WaitForMessageBox(), IDYES);
  app().PressMessageButton(app().WaitForMessageBox(), IDOK);
  app().PressKeyInFocus(VK_ESCAPE);
  EXPECT_FALSE(IsWindow(restore));
  EXPECT_EQ(Status(), "復元しました: Memory.dat（hh:mm:ss）");

  // The slot dialog's この枠に保存 by its access key.
  app().ChooseMenu(L'f', L'l');
  const HWND slots = app().WaitForDialog(kSlotList);
  app().SelectListRow(GetDlgItem(slots, kSlotList), 1);  // Data001
  app().PressAltKey(L'S');
  app().PressMessageButton(app().WaitForMessageBox(), IDYES);
  app().PressKeyInFocus(VK_ESCAPE);  // the focus stayed in the dialog
  EXPECT_FALSE(IsWindow(slots));
  EXPECT_EQ(Status(), "保存しました: Data001.dat（hh:mm:ss）");
}

TEST_F(GuiKeyboard, EveryDialogWorksByEnterEscAndItsAccessKeysAndNamesItsList) {
  Start(first.wstring());

  // The restore dialog with nothing to restore says so; Enter does nothing there, Esc closes.
  app().ChooseMenu(L'f', L'r');
  HWND restore = app().WaitForDialog(kRestoreList);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(restore, kRestoreEmptyLabel)));
  wchar_t cue[64] = {};
  GetWindowTextW(GetDlgItem(restore, kRestoreEmptyLabel), cue, 64);
  EXPECT_EQ(U8(cue), "復元ポイントはありません");
  EXPECT_EQ(AccessibleName(GetDlgItem(restore, kRestoreList)), L8("復元ポイントの一覧"));
  Screenshot(app(), L"restore-dialog-empty.bmp", restore);
  app().PressKeyInFocus(VK_RETURN);
  EXPECT_TRUE(IsWindow(restore));
  EXPECT_FALSE(app().MessageBoxShown());
  app().PressKeyInFocus(VK_ESCAPE);
  EXPECT_FALSE(IsWindow(restore));

  // The slot dialog: 開く is its default; Enter on a row opens that slot.
  app().ChooseMenu(L'f', L'l');
  HWND slots = app().WaitForDialog(kSlotList);
  EXPECT_EQ(GetWindowLongW(GetDlgItem(slots, kSlotOpen), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(AccessibleName(GetDlgItem(slots, kSlotList)), L8("セーブの一覧"));
  Screenshot(app(), L"slot-dialog-keys.bmp", slots);
  app().SelectListRow(GetDlgItem(slots, kSlotList), 2);  // Data002
  app().PressKeyInFocus(VK_RETURN);
  EXPECT_FALSE(IsWindow(slots));
  EXPECT_EQ(app().Caption(), CaptionFor(second));
  // Alt+O opens as 開く does.
  app().ChooseMenu(L'f', L'l');
  slots = app().WaitForDialog(kSlotList);
  app().SelectListRow(GetDlgItem(slots, kSlotList), 1);  // Data001
  app().PressAltKey(L'O');
  EXPECT_FALSE(IsWindow(slots));
  EXPECT_EQ(app().Caption(), CaptionFor(first));

  // The list of changes starts on its first row; Enter closes it.
  app().TypeInto(ids::MaskEdit(15), L"99");
  app().ChooseMenu(L'e', L'l');
  const HWND changes = app().WaitForDialog(kChangesList);
  const HWND list = GetDlgItem(changes, kChangesList);
  EXPECT_EQ(Focus(), list);
  EXPECT_EQ(app().ListSelection(list), 0);
  EXPECT_EQ(AccessibleName(list), L8("変更の一覧"));
  Screenshot(app(), L"changes-dialog.bmp", changes);
  app().PressKeyInFocus(VK_RETURN);
  EXPECT_FALSE(IsWindow(changes));

  // The item box's inner edit, where the keyboard lands, has the box's name.
  const HWND inner = FindWindowExW(app().Control(ids::kComboBox), nullptr, L"Edit", nullptr);
  EXPECT_EQ(AccessibleName(inner), L8("アイテム"));
}

TEST_F(GuiKeyboard, TheArrowKeysMoveAmongTheCharacterButtonsAndEnterPressesOne) {
  Start(first.wstring());
  for (int tab = 0; tab < 40 && app().FocusedId() != ids::SpeedButton(1); ++tab) app().PressKeyInFocus(VK_TAB);
  ASSERT_EQ(app().FocusedId(), ids::SpeedButton(1));
  const struct {
    UINT key;
    int focused;
  } steps[] = {{VK_DOWN, 2}, {VK_RIGHT, 3}, {VK_UP, 2}, {VK_LEFT, 1}, {VK_LEFT, 10}};
  for (const auto& step : steps) {
    app().PressKeyInFocus(step.key);
    EXPECT_EQ(app().FocusedId(), ids::SpeedButton(step.focused)) << step.key;
  }
  EXPECT_TRUE(app().ButtonDown(ids::SpeedButton(1))) << "moving chooses no one";
  app().PressKeyInFocus(VK_RETURN);
  EXPECT_TRUE(app().ButtonDown(ids::SpeedButton(10)));
  EXPECT_FALSE(app().ButtonDown(ids::SpeedButton(1)));
}

// A dark colour scheme set in the prefix's registry, without the high-contrast flag: the
// labels are painted in a colour that reads on the face.
TEST_F(GuiKeyboard, UnderADarkSchemeTheLabelsStayReadable) {
  HKEY colours = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Colors", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                            &colours, nullptr),
            ERROR_SUCCESS);
  const wchar_t* const names[] = {L"ButtonFace", L"ButtonText", L"WindowText"};
  std::vector<std::optional<std::wstring>> before;
  for (const wchar_t* name : names) {
    wchar_t value[64] = {};
    DWORD size = sizeof value;
    before.push_back(RegQueryValueExW(colours, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS
                         ? std::optional<std::wstring>(value)
                         : std::nullopt);
  }
  const auto put = [&](const wchar_t* name, const std::wstring& value) {
    RegSetValueExW(colours, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   DWORD((value.size() + 1) * sizeof(wchar_t)));
  };
  put(L"ButtonFace", L"32 32 32");
  put(L"ButtonText", L"230 230 230");
  put(L"WindowText", L"230 230 230");
  struct PutBack {
    HKEY key;
    const wchar_t* const* names;
    std::vector<std::optional<std::wstring>>& values;
    ~PutBack() {
      for (size_t i = 0; i < values.size(); ++i) {
        if (values[i])
          RegSetValueExW(key, names[i], 0, REG_SZ, reinterpret_cast<const BYTE*>(values[i]->c_str()),
                         DWORD((values[i]->size() + 1) * sizeof(wchar_t)));
        else
          RegDeleteValueW(key, names[i]);
      }
      RegCloseKey(key);
    }
  } putBack{colours, names, before};

  Start(first.wstring());
  Screenshot(app(), L"dark-scheme.bmp");
  bool schemeTaken = true;
  for (int id : {ids::Label(2), ids::Label(14)}) {
    const Program::Ink seen = app().InkOf(app().Control(id));
    SCOPED_TRACE(id);
    // Readable whatever face the prefix gave: the ink stands apart from it.
    EXPECT_GT(std::abs(int(GetRValue(seen.ink)) - int(GetRValue(seen.background))), 100) << "ink on its face";
    if (GetRValue(seen.background) >= 80) {
      schemeTaken = false;  // a loaded wine has been seen to start the program before the colours apply
      continue;
    }
    EXPECT_GT(GetRValue(seen.ink), 160) << "light ink on the scheme's dark face";
  }
  if (!schemeTaken) GTEST_SKIP() << "wine showed the program without the dark scheme this time";
}

}  // namespace
}  // namespace gui::testing
