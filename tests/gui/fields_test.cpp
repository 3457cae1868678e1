// The editing rules on the native boxes and spin buttons: every keystroke applied at once,
// the boxes' length limits, arrows that stop at the range's end, the keyboard focus after a
// spin click and the Tab order; and what the spin positions put into the file.
#include "datafiles/character_fields.h"
#include "tests/gui/gui_test_support.h"

namespace gui::testing {
namespace {

using GuiFields = GuiTest;

TEST_F(GuiFields, KeystrokesAndSpinArrowsKeepEveryValueInRange) {
  const Path path = WriteSave(dir.path(), "Data001.dat");  // HP 90 / 100, year 3, day 14
  Start();
  Open(path.wstring());

  // Each keystroke counts: the HP is held at the maximum HP while that is 2.
  app().TypeInto(ids::MaskEdit(2), L"200");
  EXPECT_EQ(app().Text(ids::MaskEdit(2)), L"200");
  EXPECT_EQ(app().Text(ids::MaskEdit(1)), L"2");
  // The boxes take three characters, funds and population nine.
  app().TypeInto(ids::MaskEdit(3), L"1234");
  EXPECT_EQ(app().Text(ids::MaskEdit(3)), L"123");
  app().TypeInto(ids::MaskEdit(13), L"1234567890");
  EXPECT_EQ(app().Text(ids::MaskEdit(13)), L"123456789");
  app().TypeInto(ids::MaskEdit(11), L"13");
  EXPECT_EQ(app().Text(ids::MaskEdit(11)), L"12");

  // The arrows stop at the range's end: the HP at the maximum HP, the day at 28 in steps of
  // 7, the year at 1.
  app().TypeInto(ids::MaskEdit(1), L"199");
  const struct {
    int spin;
    bool up;
    const wchar_t* after[3];
  } kClicks[] = {
      {1, true, {L"200", L"200", L"200"}},
      {12, true, {L"21", L"28", L"28"}},
      {10, false, {L"2", L"1", L"1"}},
  };
  for (const auto& c : kClicks) {
    for (const wchar_t* expected : c.after) {
      app().ClickSpin(ids::UpDown(c.spin), c.up);
      EXPECT_EQ(app().Text(ids::MaskEdit(c.spin)), expected) << "UpDown" << c.spin;
    }
  }

  // A spin click puts the keyboard into its box with the whole text selected: typing
  // replaces the value.
  app().ClickSpin(ids::UpDown(4), true);
  EXPECT_EQ(app().Text(ids::MaskEdit(4)), L"41");
  EXPECT_EQ(app().FocusedId(), ids::MaskEdit(4));
  app().TypeIntoFocus(L"7");
  EXPECT_EQ(app().Text(ids::MaskEdit(4)), L"7");

  // What the spins hold is what is saved.
  SaveAs(path.wstring());
  EXPECT_FALSE(app().MessageBoxShown());
  testsupport::SampleSave expected = testsupport::DefaultSampleSave();
  testsupport::SampleCharacter& c0 = expected.characters[0];
  c0.maxHp = 200;
  c0.hp = 200;
  c0.combat = 123;
  c0.intellect = 7;
  c0.itemBonus = datafiles::ItemBonusTable[size_t(c0.itemIndex)];
  expected.world.funds = 123456789;
  expected.world.month = 12;
  expected.world.day = 28;
  expected.world.year = 0;  // shown as 1
  EXPECT_EQ(testsupport::ReadBytes(path), testsupport::SaveBytes(expected));
}

TEST_F(GuiFields, TabMovesThroughTheItemBoxTheBoxesAndTheCharacterButtonsInOrder) {
  const Path path = WriteSave(dir.path(), "Data001.dat");
  Start();
  Open(path.wstring());
  app().PressButton(ids::SpeedButton(2));  // a character with every pair shown
  app().TypeInto(ids::MaskEdit(20), L"");  // a click into the box
  ASSERT_EQ(app().FocusedId(), ids::MaskEdit(20));
  std::vector<int> order;
  for (int i = 0; i < 14; ++i) {
    app().PressKeyInFocus(VK_TAB);
    order.push_back(app().FocusedId());
  }
  std::vector<int> expected{ids::MaskEdit(21)};
  for (int k = 1; k <= 10; ++k) expected.push_back(ids::SpeedButton(k));
  expected.insert(expected.end(), {ids::kComboBox, ids::MaskEdit(1), ids::MaskEdit(2)});
  EXPECT_EQ(order, expected);
  // A box reached with Tab has its whole text selected: typing replaces it.
  app().TypeIntoFocus(L"5");
  EXPECT_EQ(app().Text(ids::MaskEdit(2)), L"5");
}

TEST_F(GuiFields, TheSpaceBarPressesTheCharacterButtonReachedWithTab) {
  testsupport::SampleSave save = testsupport::DefaultSampleSave();
  const Path path = WriteSave(dir.path(), "Data001.dat", save);
  Start();
  Open(path.wstring());
  app().TypeInto(ids::MaskEdit(21), L"");
  app().PressKeyInFocus(VK_TAB);
  app().PressKeyInFocus(VK_TAB);
  ASSERT_EQ(app().FocusedId(), ids::SpeedButton(2));
  app().PressKeyInFocus(VK_SPACE);
  EXPECT_EQ(app().Text(ids::MaskEdit(3)), std::to_wstring(save.characters[1].combat));
  EXPECT_EQ(app().FocusedId(), ids::SpeedButton(2));  // the button keeps the keyboard
  EXPECT_EQ(SendMessageW(app().Control(ids::SpeedButton(2)), BM_GETCHECK, 0, 0), BST_CHECKED);

  // A click on a button leaves the focus in the box.
  app().TypeInto(ids::MaskEdit(4), L"");
  app().PressButton(ids::SpeedButton(3));
  EXPECT_EQ(app().Text(ids::MaskEdit(3)), std::to_wstring(save.characters[2].combat));
  EXPECT_EQ(app().FocusedId(), ids::MaskEdit(4));
}

}  // namespace
}  // namespace gui::testing
