// Edit box and combo box: change events, re-entry, MaxLength, caret and AutoSelect.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "editor/ui/combo_box.h"
#include "editor/ui/mask_edit.h"
#include "editor/ui/up_down.h"
#include "tests/support/headless_backend.h"

namespace ui {
namespace {

struct EditForm : TForm {
  explicit EditForm(TApplication& app) : TForm(app, "Form") {
    Box.SetMaxLength(3);
    Box.SetTabOrder(1);
    Other.SetTabOrder(2);
    Combo.SetMaxLength(30);
    Combo.SetTabOrder(0);
  }
  TComboBox Combo{*this, "ComboBox"};
  TMaskEdit Box{*this, "MaskEdit1"};
  TMaskEdit Other{*this, "MaskEdit2"};
};

class UiEditTest : public ::testing::Test {
 protected:
  // The rule the editor's boxes follow: read a number, clamp it, write its decimal form back.
  void BindClampRule(TMaskEdit& box, long lo, long hi) {
    box.OnChange = [this, &box, lo, hi](TObject* sender) {
      EXPECT_EQ(sender, &box);
      seen.push_back(box.Text());
      long v = box.Text().empty() ? 0 : std::strtol(box.Text().c_str(), nullptr, 10);
      if (!box.Text().empty()) v = v > hi ? hi : (v < lo ? lo : v);
      box.SetText(std::to_string(v));
    };
  }

  TApplication app;
  HeadlessBackend backend{app};
  EditForm form{app};
  std::vector<std::string> seen;  // the texts each OnChange run saw
};

TEST_F(UiEditTest, ProgramTextRewrittenByItsHandlerRunsOnceMoreAndStops) {
  BindClampRule(form.Box, 0, 255);
  struct Case {
    std::string set;
    std::vector<std::string> runs;
    std::string shown;
  };
  const Case cases[] = {
      {"007", {"007", "7"}, "7"},
      {"300", {"300", "255"}, "255"},
      {"abc", {"abc", "0"}, "0"},
      {"", {"", "0"}, "0"},       // from "0": empty text reads as 0
      {"12", {"12"}, "12"},       // already in final form: one run
      {"12", {}, "12"},           // equal text: no run at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    seen.clear();
    form.Box.SetText(c.set);
    EXPECT_EQ(seen, c.runs);
    EXPECT_EQ(form.Box.Text(), c.shown);
  }
}

TEST_F(UiEditTest, HandlerThatNeverSettlesIsStoppedAndShown) {
  int runs = 0;
  form.Box.OnChange = [&](TObject*) { form.Box.SetText(std::to_string(++runs)); };
  form.Box.UserEdited("x", 1, 0);  // as a native box reports a keystroke
  ASSERT_EQ(backend.Messages().size(), 1u);
  EXPECT_NE(backend.Messages()[0].text.find("keeps raising itself"), std::string::npos);
  EXPECT_EQ(runs, 64);
}

TEST_F(UiEditTest, HandlerMayRebindItsOwnEventWhileRunning) {
  int runs = 0;
  form.Box.OnChange = [&](TObject*) {
    ++runs;
    form.Box.OnChange = nullptr;
    form.Box.SetText("done");
  };
  form.Box.SetText("a");
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(form.Box.Text(), "done");
}

TEST_F(UiEditTest, EveryKeystrokeIsOneChange) {
  BindClampRule(form.Box, 0, 255);
  form.Box.SetText("120");
  seen.clear();
  backend.SelectAll(form.Box);
  EXPECT_EQ(backend.TypeText(form.Box, "200"), 3u);
  EXPECT_EQ(seen, (std::vector<std::string>{"2", "20", "200"}));
  EXPECT_EQ(form.Box.Text(), "200");

  // A letter after 12 reads as 12: the box shows 12 again, caret at its end.
  form.Box.SetText("12");
  backend.ClickInto(form.Box);
  seen.clear();
  backend.TypeText(form.Box, "a");
  EXPECT_EQ(seen, (std::vector<std::string>{"12a", "12"}));
  EXPECT_EQ(form.Box.CaretPos(), 2u);

  // Deleting every character leaves 0.
  backend.SelectAll(form.Box);
  backend.Backspace(form.Box);
  EXPECT_EQ(form.Box.Text(), "0");
}

TEST_F(UiEditTest, MaxLengthLimitsThePersonInShiftJisBytesButNotTheProgram) {
  form.Box.SetText("2147483647");  // the program may set a longer text
  EXPECT_EQ(form.Box.Text(), "2147483647");

  form.Box.SetText("12");
  backend.ClickInto(form.Box);
  EXPECT_EQ(backend.TypeText(form.Box, "345"), 1u);  // only one more byte fits
  EXPECT_EQ(form.Box.Text(), "123");

  // A two-byte character needs two bytes of room: refused whole after "12".
  form.Box.SetText("12");
  backend.ClickInto(form.Box);
  const std::string a = base::SjisFromUtf8("あ");
  EXPECT_EQ(backend.TypeText(form.Box, a), 0u);
  EXPECT_EQ(form.Box.Text(), "12");
  form.Box.SetText("1");
  backend.ClickInto(form.Box);
  EXPECT_EQ(backend.TypeText(form.Box, a), 1u);
  EXPECT_EQ(form.Box.Text(), "1" + a);

  // A paste keeps the whole characters that fit; over a selection the selection's bytes free.
  form.Box.SetText("9");
  backend.ClickInto(form.Box);
  EXPECT_TRUE(backend.Paste(form.Box, "12345"));
  EXPECT_EQ(form.Box.Text(), "912");
  backend.SelectAll(form.Box);
  EXPECT_TRUE(backend.Paste(form.Box, "10\r\n99"));  // up to the line break
  EXPECT_EQ(form.Box.Text(), "10");
  form.Box.SetText("1");
  backend.ClickInto(form.Box);
  EXPECT_TRUE(backend.Paste(form.Box, a + a));  // the second character would pass 3 bytes
  EXPECT_EQ(form.Box.Text(), "1" + a);

  // A program text longer than MaxLength takes no more typing, but deleting works.
  form.Box.SetText("1234");
  backend.ClickInto(form.Box);
  EXPECT_EQ(backend.TypeText(form.Box, "5"), 0u);
  EXPECT_TRUE(backend.Backspace(form.Box));
  EXPECT_EQ(form.Box.Text(), "123");
}

TEST_F(UiEditTest, BackspaceAndDeleteRemoveWholeCharacters) {
  const std::string a = base::SjisFromUtf8("あ");
  form.Other.SetText("x" + a + "y");
  backend.ClickInto(form.Other, 3);  // after the two-byte character
  EXPECT_TRUE(backend.Backspace(form.Other));
  EXPECT_EQ(form.Other.Text(), "xy");
  form.Other.SetText(a + "z");
  backend.ClickInto(form.Other, 0);
  EXPECT_TRUE(backend.Delete(form.Other));
  EXPECT_EQ(form.Other.Text(), "z");
  backend.ClickInto(form.Other, 1);
  EXPECT_FALSE(backend.Delete(form.Other));  // nothing after the caret
  // A lead byte before a byte that cannot follow it is a character of its own.
  form.Other.SetText("\x83" "1");
  backend.ClickInto(form.Other, 2);
  EXPECT_TRUE(backend.Backspace(form.Other));
  EXPECT_EQ(form.Other.Text(), "\x83");
}

// The backend edits as the platform's box does and reports the result as the native layer
// does: one change with the new text, the caret after what went in.
TEST_F(UiEditTest, KeysAndPastesReplaceTheSelectionAndLeaveTheCaretAfterIt) {
  const std::string a = base::SjisFromUtf8("あ");
  enum class Key { Type, Paste, Backspace, Delete };
  struct Case {
    std::string text;
    size_t selStart, selLength;
    Key key;
    std::string input;
    bool done;
    std::string shown;
    size_t caret;
  };
  const Case cases[] = {
      {"123", 1, 1, Key::Type, "9", true, "193", 2},
      {"123", 1, 0, Key::Type, a, true, "1" + a + "23", 3},
      {"123", 0, 2, Key::Paste, "ab\ncd", true, "ab3", 2},
      {"123", 1, 0, Key::Paste, "\r\nab", false, "123", 1},  // an empty first line
      {"x" + a + "y", 1, 2, Key::Backspace, "", true, "xy", 1},
      {"12", 0, 0, Key::Backspace, "", false, "12", 0},
      {"123", 1, 2, Key::Delete, "", true, "1", 1},
      {a + "z", 0, 0, Key::Delete, "", true, "z", 0},
  };
  form.Other.OnChange = [this](TObject*) { seen.push_back(form.Other.Text()); };
  for (const Case& c : cases) {
    SCOPED_TRACE(base::Utf8FromSjis(c.text) + " " + std::to_string(int(c.key)));
    form.Other.SetText(c.text);
    backend.Select(form.Other, c.selStart, c.selLength);
    seen.clear();
    bool done = false;
    switch (c.key) {
      case Key::Type: done = backend.TypeText(form.Other, c.input) == 1; break;
      case Key::Paste: done = backend.Paste(form.Other, c.input); break;
      case Key::Backspace: done = backend.Backspace(form.Other); break;
      case Key::Delete: done = backend.Delete(form.Other); break;
    }
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(form.Other.Text(), c.shown);
    EXPECT_EQ(form.Other.SelStart(), c.caret);
    EXPECT_EQ(form.Other.SelLength(), 0u);
    EXPECT_EQ(seen, c.done ? std::vector<std::string>{c.shown} : std::vector<std::string>{});
  }
}

TEST_F(UiEditTest, ProgramTextKeepsTheCaretOffsetClampedAndClearsTheSelection) {
  form.Other.SetText("12345");
  backend.ClickInto(form.Other, 4);
  form.Other.SetText("abcdef");
  EXPECT_EQ(form.Other.SelStart(), 4u);
  form.Other.SetText("ab");
  EXPECT_EQ(form.Other.SelStart(), 2u);
  backend.SelectAll(form.Other);
  form.Other.SetText("xyz");
  EXPECT_EQ(form.Other.SelStart(), 2u);  // the caret stood at the end of the selection
  EXPECT_EQ(form.Other.SelLength(), 0u);
  // Never inside a two-byte character.
  backend.ClickInto(form.Other, 2);
  form.Other.SetText("x" + base::SjisFromUtf8("あ"));
  EXPECT_EQ(form.Other.SelStart(), 1u);
}

TEST_F(UiEditTest, FocusOtherThanByMouseSelectsTheWholeText) {
  form.Box.SetText("123");
  form.Other.SetText("45");

  backend.ClearChanges();
  backend.ClickInto(form.Box, 1);  // mouse: caret where clicked, nothing selected for the mirror
  EXPECT_EQ(form.Box.SelLength(), 0u);
  EXPECT_EQ(form.Box.SelStart(), 1u);
  EXPECT_EQ(backend.CountChanges(form.Box, Property::Selection), 0u);

  EXPECT_TRUE(form.Other.SetFocus());  // program
  EXPECT_EQ(form.Other.SelText(), "45");

  EXPECT_EQ(backend.PressTab(form), &form.Combo);  // wraps round to tab order 0
  EXPECT_EQ(backend.PressTab(form), &form.Box);    // keyboard
  EXPECT_EQ(form.Box.SelText(), "123");
  backend.TypeText(form.Box, "9");
  EXPECT_EQ(form.Box.Text(), "9");

  // Focus that stays where it is selects nothing again.
  backend.ClickInto(form.Box);
  EXPECT_TRUE(form.Box.SetFocus());
  EXPECT_EQ(form.Box.SelLength(), 0u);

  // A hidden box takes no focus, and hiding the focused one leaves none.
  form.Box.SetVisible(false);
  EXPECT_EQ(form.FocusedControl(), nullptr);
  EXPECT_FALSE(form.Box.SetFocus());
  form.Box.SetVisible(true);
  EXPECT_TRUE(form.Box.SetFocus());
  EXPECT_EQ(form.Box.SelText(), "9");
}

TEST_F(UiEditTest, MirrorHearsProgramChangesOnlyNotThePersonsOwnKeystrokes) {
  BindClampRule(form.Box, 0, 255);
  backend.ClickInto(form.Box);
  backend.ClearChanges();
  backend.TypeText(form.Box, "5");  // the handler's rewrite is equal: nothing to mirror
  EXPECT_EQ(backend.CountChanges(form.Box, Property::Text), 0u);
  backend.TypeText(form.Box, "x");  // "5x" rewritten to "5" by the program
  EXPECT_EQ(backend.CountChanges(form.Box, Property::Text), 1u);
  form.Box.SetText("5");
  form.Box.SetMaxLength(3);
  EXPECT_EQ(backend.CountChanges(form.Box, Property::Text), 1u);
  EXPECT_EQ(backend.CountChanges(form.Box, Property::MaxLength), 0u);
  // A native box reporting the text it was just given changes nothing.
  form.Box.UserEdited("5", 1, 0);
  EXPECT_EQ(seen.size(), 3u);  // "5", "5x", "5": no run for the echo
}

TEST_F(UiEditTest, ComboBoxRaisesChangeForThePersonOnlyAndReplacesEntriesInPlace) {
  int changes = 0;
  form.Combo.OnChange = [&](TObject*) { ++changes; };
  form.Combo.SetItems({"", base::SjisFromUtf8("賢者の石"), ""});
  form.Combo.SetText(base::SjisFromUtf8("賢者の石"));
  EXPECT_EQ(changes, 0);

  backend.ClearChanges();
  form.Combo.SetItem(0, base::SjisFromUtf8("ロングソード"));
  EXPECT_EQ(form.Combo.Items()[0], base::SjisFromUtf8("ロングソード"));
  ASSERT_EQ(backend.Changes().size(), 1u);
  EXPECT_EQ(backend.Changes()[0].property, Property::Items);
  EXPECT_EQ(backend.Changes()[0].index, 0);
  EXPECT_THROW(form.Combo.SetItem(3, "x"), std::out_of_range);

  backend.ChooseComboItem(form.Combo, 0);
  EXPECT_EQ(form.Combo.Text(), base::SjisFromUtf8("ロングソード"));
  EXPECT_EQ(changes, 1);

  // Typing is limited to 30 bytes: 15 two-byte characters.
  form.Combo.SetText("");
  std::string long_text;
  for (int i = 0; i < 16; ++i) long_text += base::SjisFromUtf8("石");
  EXPECT_EQ(backend.TypeText(form.Combo, long_text), 15u);
  EXPECT_EQ(form.Combo.Text().size(), 30u);
}

// The arrow keys are the model's: from the current entry, from none ↓ to the first, nothing
// at either end; the backend is told the text (the native list is not asked where to go).
// Esc in the open list takes nothing back to where the list opened.
TEST_F(UiEditTest, ComboBoxArrowsGoOnFromTheCurrentEntryAndEscTakesNothing) {
  std::vector<std::string> seen;
  int closed = 0, cancelled = 0;
  form.Combo.OnChange = [&](TObject*) { seen.push_back(form.Combo.Text()); };
  form.Combo.OnCloseUp = [&](TObject*) { ++closed, cancelled += form.Combo.Cancelled(); };
  form.Combo.SetItems({"a", "b", ""});
  form.Combo.SetText("x");
  backend.ClickInto(form.Combo);
  ASSERT_EQ(form.Combo.ItemIndex(), -1);

  EXPECT_FALSE(backend.PressComboArrow(form.Combo, false)) << "↑ from no entry";
  backend.ClearChanges();
  EXPECT_TRUE(backend.PressComboArrow(form.Combo, true));
  EXPECT_EQ(form.Combo.Text(), "a");
  EXPECT_EQ(form.Combo.ItemIndex(), 0);
  EXPECT_EQ(form.Combo.SelLength(), 1u) << "the entry's text selected";
  EXPECT_EQ(backend.CountChanges(form.Combo, Property::Text), 1u) << "the backend shows it";
  EXPECT_TRUE(backend.PressComboArrow(form.Combo, true));
  EXPECT_TRUE(backend.PressComboArrow(form.Combo, true));
  EXPECT_EQ(form.Combo.ItemIndex(), 2);
  EXPECT_FALSE(backend.PressComboArrow(form.Combo, true)) << "↓ on the last entry";
  EXPECT_EQ(form.Combo.ItemIndex(), 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", ""}));

  // Opened on the last entry, walked up twice, Esc: the text and the entry come back.
  backend.DropDownCombo(form.Combo);
  EXPECT_TRUE(backend.PressComboArrow(form.Combo, false));
  EXPECT_TRUE(backend.PressComboArrow(form.Combo, false));
  EXPECT_EQ(form.Combo.Text(), "a");
  backend.ClearChanges();
  backend.CancelComboList(form.Combo);
  EXPECT_FALSE(form.Combo.DroppedDown());
  EXPECT_EQ(form.Combo.Text(), "");
  EXPECT_EQ(form.Combo.ItemIndex(), 2);
  EXPECT_GE(backend.CountChanges(form.Combo, Property::Text), 1u) << "the backend shows it again";
  EXPECT_GE(backend.CountChanges(form.Combo, Property::ItemIndex), 1u);
  EXPECT_EQ(seen.size(), 5u) << "no OnChange for the text put back";
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(cancelled, 1);
  EXPECT_FALSE(form.Combo.Cancelled());
  // Taken with Enter: it stays.
  backend.DropDownCombo(form.Combo);
  EXPECT_TRUE(backend.PressComboArrow(form.Combo, false));
  backend.CloseComboList(form.Combo);
  EXPECT_EQ(form.Combo.Text(), "b");
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(cancelled, 1);
  // Esc with the list closed does nothing.
  backend.CancelComboList(form.Combo);
  EXPECT_EQ(form.Combo.Text(), "b");
  EXPECT_EQ(closed, 2);
}

TEST_F(UiEditTest, ThePersonCannotTypeIntoAHiddenBox) {
  form.Box.SetVisible(false);
  EXPECT_THROW(backend.TypeText(form.Box, "1"), ScriptError);
}

}  // namespace
}  // namespace ui
