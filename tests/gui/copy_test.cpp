// Bringing a character from another save in the real window, by the keyboard alone: the
// dialog from the 編集 menu by its access keys and from its menu command, a save and a
// character picked with the arrow keys and Tab, the copy by Enter, then undo, redo and
// 上書き保存, and the bytes of the saved file.
#include <oleacc.h>

#include "datafiles/character_fields.h"
#include "tests/gui/gui_test_support.h"

namespace gui::testing {
namespace {

using testsupport::DefaultSampleSave;
using testsupport::ReadBytes;
using testsupport::SampleSave;
using testsupport::SaveBytes;

// The dialog's lists and buttons.
constexpr int kCopySaveList = 1401;
constexpr int kCopyCharacterList = 1402;
constexpr int kCopyTargetList = 1403;
constexpr int kCopyButton = 1409;
constexpr UINT kCopyCommand = 1058;

// A screen reader's name for a window, through the accessibility interface.
std::wstring AccessibleName(HWND window) {
  static auto from_window = reinterpret_cast<decltype(&AccessibleObjectFromWindow)>(
      reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"oleacc.dll"), "AccessibleObjectFromWindow")));
  static const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  (void)com;
  IAccessible* object = nullptr;
  if (FAILED(from_window(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                         reinterpret_cast<void**>(&object))) ||
      object == nullptr)
    return L"(no object)";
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

class GuiCopy : public GuiTest {
 protected:
  // Data001 is played now; Data002 is an older save whose first character is trained.
  void SetUp() override {
    GuiTest::SetUp();
    now = WriteSave(dir.path(), "Data001.dat");
    SampleSave old = DefaultSampleSave();
    testsupport::SampleCharacter& c = old.characters[0];
    c.maxHp = 250, c.hp = 240, c.combat = 99;
    old.world.funds = 5;
    older = WriteSave(dir.path(), "Data002.dat", old);
  }
  Path now, older;
};

TEST_F(GuiCopy, ACharacterIsBroughtByTheKeyboardAloneAsOneStepThatSaveWrites) {
  Start(now.wstring());
  // From the menu by its access keys; Esc closes it and changes nothing.
  app().ChooseMenu(L'e', L'b');
  HWND dialog = app().WaitForDialog(kCopySaveList);
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), app().Main());
  EXPECT_EQ(AccessibleName(GetDlgItem(dialog, kCopySaveList)), L8("セーブの一覧"));
  EXPECT_EQ(AccessibleName(GetDlgItem(dialog, kCopyCharacterList)), L8("持ってくるキャラクター"));
  EXPECT_EQ(AccessibleName(GetDlgItem(dialog, kCopyTargetList)), L8("どのキャラクターに"));
  EXPECT_EQ(GetWindowLongW(GetDlgItem(dialog, kCopyButton), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(app().ListSelection(GetDlgItem(dialog, kCopySaveList)), 1) << "the open save";
  EXPECT_EQ(app().ListSelection(GetDlgItem(dialog, kCopyCharacterList)), 0) << "the character shown";
  EXPECT_EQ(app().ListSelection(GetDlgItem(dialog, kCopyTargetList)), 0);
  app().PressKeyInFocus(VK_ESCAPE);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(app().Text(ids::MaskEdit(3)), L"30");

  // From its menu command; the keyboard starts in the saves.
  PostMessageW(app().Main(), WM_COMMAND, MAKEWPARAM(kCopyCommand, 0), 0);
  dialog = app().WaitForDialog(kCopySaveList);
  app().PressKeyInFocus(VK_DOWN);  // Data002
  EXPECT_EQ(app().ListSelection(GetDlgItem(dialog, kCopySaveList)), 2);
  const std::vector<std::vector<std::wstring>> characters = app().ListRows(GetDlgItem(dialog, kCopyCharacterList));
  ASSERT_EQ(characters.size(), 11u);
  EXPECT_EQ(characters[0][1], L8("240／250"));
  EXPECT_EQ(characters[0][2], L"99");
  EXPECT_EQ(characters[10][0], L8("全員"));
  Screenshot(app(), L"copy-dialog.bmp", dialog);
  // Tab past ほかのフォルダ to the characters; the first, the one shown, stays chosen.
  app().PressKeyInFocus(VK_TAB);
  app().PressKeyInFocus(VK_TAB);
  app().PressKeyInFocus(VK_DOWN);
  app().PressKeyInFocus(VK_UP);
  EXPECT_EQ(app().ListSelection(GetDlgItem(dialog, kCopyCharacterList)), 0);
  app().PressKeyInFocus(VK_RETURN);  // 持ってくる
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_FALSE(app().MessageBoxShown());
  EXPECT_EQ(app().Text(ids::MaskEdit(1)), L"240");
  EXPECT_EQ(app().Text(ids::MaskEdit(2)), L"250");
  EXPECT_EQ(app().Text(ids::MaskEdit(3)), L"99");
  EXPECT_EQ(app().Text(ids::MaskEdit(13)), L"123456") << "the country stays";
  EXPECT_EQ(ReadBytes(now), SaveBytes(DefaultSampleSave())) << "nothing is written";

  app().PressShortCut(L'Z');
  EXPECT_EQ(app().WaitForText(ids::MaskEdit(3), L"30"), L"30");
  EXPECT_EQ(app().Text(ids::MaskEdit(2)), L"100");
  EXPECT_EQ(app().Text(ids::MaskEdit(1)), L"90");
  app().PressShortCut(L'Y');
  EXPECT_EQ(app().WaitForText(ids::MaskEdit(3), L"99"), L"99");
  app().PressShortCut(L'S');
  app().Flush();
  EXPECT_FALSE(app().MessageBoxShown());

  SampleSave expected = DefaultSampleSave();
  expected.characters[0].maxHp = 250, expected.characters[0].hp = 240, expected.characters[0].combat = 99;
  expected.characters[0].itemBonus = datafiles::ItemBonusTable[size_t(expected.characters[0].itemIndex)];
  EXPECT_EQ(ReadBytes(now), SaveBytes(expected));
  EXPECT_EQ(ReadBytes(older), SaveBytes([] {
              SampleSave old = DefaultSampleSave();
              old.characters[0].maxHp = 250, old.characters[0].hp = 240, old.characters[0].combat = 99;
              old.world.funds = 5;
              return old;
            }()))
      << "the other save is only read";
}

}  // namespace
}  // namespace gui::testing
