// The editing rules: what a box shows after the person types, pastes or deletes, and what
// its spin then holds; the HP cap; the spin arrows.
#include <climits>
#include <string>

#include "editor/form/form_test_support.h"

namespace editor::testing {
namespace {

TEST(ParseClamped, ReadsTheLeadingNumberAndBringsItIntoRange) {
  struct Case {
    const char* text;
    int32_t min, max, expected;
  };
  const Case cases[] = {
      {"", 0, 255, 0},
      {"", 1, 12, 0},  // empty gives 0 even below the minimum
      {"abc", 0, 255, 0},
      {"abc", 1, 12, 1},
      {"-", 0, 255, 0},
      {"-", 1, 12, 1},
      {"+", 0, 255, 0},
      {"12ab", 0, 255, 12},
      {"-5", 0, 255, 0},
      {"-5", -10, 10, -5},
      {" 7", 0, 255, 7},
      {"\t\n\v\f\r 7", 0, 255, 7},
      {"+7", 0, 255, 7},
      {"007", 0, 255, 7},
      {"7 8", 0, 255, 7},
      {"--5", -10, 10, 0},
      {"+-5", -10, 10, 0},
      {" - 5", -10, 10, 0},
      {"300", 0, 255, 255},
      {"9", 1, 5, 5},
      {"0", 7, 28, 7},
      {"2147483647", 0, INT32_MAX, INT32_MAX},
      {"-2147483648", INT32_MIN, INT32_MAX, INT32_MIN},
      {"99999999999999999999", 0, INT32_MAX, INT32_MAX},
      {"-99999999999999999999", INT32_MIN, 0, INT32_MIN},
      {"\x82\x50\x82\x51", 0, 255, 0},  // full-width "１２" holds no digits
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseClamped(c.text, c.min, c.max), c.expected)
        << "'" << c.text << "' in " << c.min << ".." << c.max;
}

using FieldRules = FormTest;

// Boxes without a file loaded: they follow the rules although nothing is stored.
TEST_F(FieldRules, EveryTextBecomesAPlainNumberInRange) {
  enum Action { Paste, Type, TypeOver, Clear };
  struct Case {
    int box;
    Action action;
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      // Deleting everything never leaves a box empty.
      {1, Clear, "", "0"},
      {2, Clear, "", "0"},
      {3, Clear, "", "0"},
      {10, Clear, "", "1"},
      {11, Clear, "", "1"},
      {12, Clear, "", "7"},
      {13, Clear, "", "0"},
      {14, Clear, "", "0"},
      {21, Clear, "", "0"},
      // Letters.
      {3, Type, "12a", "12"},
      {3, TypeOver, "a", "0"},
      {11, TypeOver, "a", "1"},
      {3, Paste, "abc", "0"},
      // Signs, blanks and leading zeros.
      {3, Paste, "-5", "0"},
      {11, Paste, "-5", "1"},
      {3, Paste, "-", "0"},
      {11, Paste, "-", "1"},
      {4, Paste, "+", "0"},
      {4, Paste, " 7", "7"},
      {4, Paste, "+7", "7"},
      {4, Paste, "007", "7"},
      {13, Paste, "0000012", "12"},
      {13, Paste, "-5", "0"},
      // Above the range.
      {5, Paste, "300", "255"},
      {5, Type, "999", "255"},
      {10, Paste, "9", "5"},
      {11, Paste, "13", "12"},
      {12, Paste, "99", "28"},
      {19, Paste, "256", "255"},
      // Inside it, also off the day spin's steps.
      {12, Paste, "10", "10"},
      {12, TypeOver, "3", "7"},
      {10, Paste, "4", "4"},
      {13, Type, "999999999", "999999999"},
      {13, Type, "9999999999", "999999999"},  // the tenth digit does not fit
      {14, Paste, "123456789", "123456789"},
      // Only ASCII digits are digits.
      {6, Paste, "\x82\x50\x82\x51", "0"},
  };
  for (const Case& c : cases) {
    ui::TMaskEdit& box = form->MaskEdit(c.box);
    PasteOver(box, "5");  // a known start
    switch (c.action) {
      case Paste:
        PasteOver(box, c.text);
        break;
      case Type:
        PasteOver(box, "");
        backend.SelectAll(box);
        backend.TypeText(box, c.text);
        break;
      case TypeOver:
        backend.SelectAll(box);
        backend.TypeText(box, c.text);
        break;
      case Clear:
        PasteOver(box, "");
        break;
    }
    const std::string what = std::to_string(c.box) + " '" + c.text + "'";
    EXPECT_EQ(box.Text(), c.shown) << what;
    if (c.box != 13 && c.box != 14) { EXPECT_EQ(std::to_string(form->UpDown(c.box).Position()), c.shown) << what; }
  }
}

TEST_F(FieldRules, HpIsHeldAtOrBelowMaxHp) {
  PasteOver(form->MaskEdit2, "150");
  PasteOver(form->MaskEdit1, "200");
  EXPECT_EQ(form->MaskEdit1.Text(), "150");
  EXPECT_EQ(form->UpDown1.Max(), 150);
  // The up arrow stops at the cap.
  EXPECT_FALSE(backend.ClickSpin(form->UpDown1, ui::TUDBtnType::btNext));
  EXPECT_EQ(form->UpDown1.Position(), 150);

  // Lowering maxHp lowers hp at once; raising it leaves hp where it is.
  PasteOver(form->MaskEdit2, "120");
  EXPECT_EQ(form->MaskEdit1.Text(), "120");
  EXPECT_EQ(form->UpDown1.Position(), 120);
  PasteOver(form->MaskEdit2, "180");
  EXPECT_EQ(form->MaskEdit1.Text(), "120");
  EXPECT_EQ(form->UpDown1.Max(), 180);

  // The down arrow of maxHp moves the cap and re-clamps hp too.
  PasteOver(form->MaskEdit2, "120");
  ASSERT_TRUE(backend.ClickSpin(form->UpDown2, ui::TUDBtnType::btPrev));
  EXPECT_EQ(form->MaskEdit2.Text(), "119");
  EXPECT_EQ(form->MaskEdit1.Text(), "119");
  EXPECT_EQ(form->UpDown1.Position(), 119);

  // With maxHp 0, hp can only be 0.
  PasteOver(form->MaskEdit2, "0");
  PasteOver(form->MaskEdit1, "5");
  EXPECT_EQ(form->MaskEdit1.Text(), "0");
  EXPECT_FALSE(backend.ClickSpin(form->UpDown1, ui::TUDBtnType::btNext));
  EXPECT_EQ(form->MaskEdit1.Text(), "0");
}

// Every keystroke counts: while maxHp reads 2, hp is capped at 2 and stays there.
TEST_F(FieldRules, TypingMaxHpDigitByDigitCapsHpOnTheWay) {
  PasteOver(form->MaskEdit2, "150");
  PasteOver(form->MaskEdit1, "120");
  backend.SelectAll(form->MaskEdit2);
  EXPECT_EQ(backend.TypeText(form->MaskEdit2, "200"), 3u);
  EXPECT_EQ(form->MaskEdit2.Text(), "200");
  EXPECT_EQ(form->UpDown2.Position(), 200);
  EXPECT_EQ(form->MaskEdit1.Text(), "2");
  EXPECT_EQ(form->UpDown1.Position(), 2);
  EXPECT_EQ(form->UpDown1.Max(), 200);
}

TEST_F(FieldRules, DaySpinStepsBySevenAndStopsAtTheEnds) {
  std::string days;
  for (int i = 0; i < 4; ++i) {
    const bool moved = backend.ClickSpin(form->UpDown12, ui::TUDBtnType::btNext);
    days += (moved ? "" : "=") + form->MaskEdit12.Text() + " ";
  }
  EXPECT_EQ(days, "14 21 28 =28 ");
  // No wrap at the top: the box was last written by the click before.
  EXPECT_EQ(form->UpDown12.Position(), 28);

  // A day pasted whole stays; the arrows then step by 7 from it, stopping at the range's end.
  PasteOver(form->MaskEdit12, "10");
  days.clear();
  for (int i = 0; i < 3; ++i) {
    backend.ClickSpin(form->UpDown12, ui::TUDBtnType::btNext);
    days += form->MaskEdit12.Text() + " ";
  }
  EXPECT_EQ(days, "17 24 28 ");
  PasteOver(form->MaskEdit12, "10");
  backend.ClickSpin(form->UpDown12, ui::TUDBtnType::btPrev);
  EXPECT_EQ(form->MaskEdit12.Text(), "7");
}

TEST_F(FieldRules, SpinClickWritesTheBoxAndFocusesItForTyping) {
  PasteOver(form->MaskEdit16, "41");
  form->ComboBox.SetFocus();
  ASSERT_TRUE(backend.ClickSpin(form->UpDown16, ui::TUDBtnType::btNext));
  EXPECT_EQ(form->MaskEdit16.Text(), "42");
  EXPECT_TRUE(form->MaskEdit16.Focused());
  EXPECT_EQ(form->MaskEdit16.SelText(), "42");
  backend.TypeText(form->MaskEdit16, "7");  // replaces the whole value
  EXPECT_EQ(form->MaskEdit16.Text(), "7");
  EXPECT_EQ(form->UpDown16.Position(), 7);

  // A spin whose box is still empty: the first click writes its position.
  ASSERT_TRUE(backend.ClickSpin(form->UpDown11, ui::TUDBtnType::btNext));
  EXPECT_EQ(form->MaskEdit11.Text(), "2");
  // At the maximum the up arrow changes nothing.
  PasteOver(form->MaskEdit11, "12");
  EXPECT_FALSE(backend.ClickSpin(form->UpDown11, ui::TUDBtnType::btNext));
  EXPECT_EQ(form->MaskEdit11.Text(), "12");
}

}  // namespace
}  // namespace editor::testing
