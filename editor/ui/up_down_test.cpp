// Spin buttons: range, clamping, arrow steps without wrap, OnClick only on a change.
#include <gtest/gtest.h>

#include <vector>

#include "editor/ui/up_down.h"
#include "tests/support/headless_backend.h"

namespace ui {
namespace {

class UiUpDownTest : public ::testing::Test {
 protected:
  UiUpDownTest() {
    spin.OnClick = [this](TObject* sender, TUDBtnType button) {
      EXPECT_EQ(sender, &spin);
      clicks.push_back(button);
    };
  }
  void Range(int min, int max, int increment, int position) {
    spin.SetRange(min, max);
    spin.SetIncrement(increment);
    spin.SetPosition(position);
  }
  std::vector<int> Steps(TUDBtnType button, int count) {
    std::vector<int> positions;
    for (int i = 0; i < count; ++i) {
      backend.ClickSpin(spin, button);
      positions.push_back(spin.Position());
    }
    return positions;
  }

  TApplication app;
  HeadlessBackend backend{app};
  TForm form{app, "Form"};
  TUpDown spin{form, "UpDown1"};
  std::vector<TUDBtnType> clicks;
};

TEST_F(UiUpDownTest, PositionIsKeptWithinTheRange) {
  Range(1, 12, 1, 1);
  struct Case {
    int set, shown;
  };
  for (Case c : {Case{0, 1}, Case{-5, 1}, Case{13, 12}, Case{7, 7}, Case{70000, 12}, Case{-70000, 1}}) {
    spin.SetPosition(c.set);
    EXPECT_EQ(spin.Position(), c.shown) << c.set;
  }
  Range(7, 28, 7, 0);
  EXPECT_EQ(spin.Position(), 7);  // an empty box reads as 0: the day spin stays at 7
  // Values above 16 bits are not cut down in the model.
  Range(0, 100000, 1, 70000);
  EXPECT_EQ(spin.Position(), 70000);
  EXPECT_TRUE(clicks.empty());  // the program's settings raise no OnClick
}

TEST_F(UiUpDownTest, ChangingMinOrMaxMovesThePositionIntoTheNewRange) {
  Range(0, 255, 1, 120);
  spin.SetMax(100);
  EXPECT_EQ(spin.Position(), 100);
  spin.SetMax(200);
  EXPECT_EQ(spin.Position(), 100);  // raising the cap leaves the value
  spin.SetMin(150);
  EXPECT_EQ(spin.Position(), 150);
  spin.SetRange(0, 0);
  EXPECT_EQ(spin.Position(), 0);
  EXPECT_FALSE(backend.ClickSpin(spin, TUDBtnType::btNext));  // Max 0: only 0
}

TEST_F(UiUpDownTest, ArrowsStepByIncrementAndStopAtTheEnds) {
  Range(7, 28, 7, 7);
  EXPECT_EQ(Steps(TUDBtnType::btNext, 4), (std::vector<int>{14, 21, 28, 28}));
  EXPECT_EQ(Steps(TUDBtnType::btPrev, 4), (std::vector<int>{21, 14, 7, 7}));
  spin.SetPosition(10);  // not rounded to a multiple of the increment
  EXPECT_EQ(Steps(TUDBtnType::btNext, 3), (std::vector<int>{17, 24, 28}));
  spin.SetPosition(10);
  EXPECT_EQ(Steps(TUDBtnType::btPrev, 1), (std::vector<int>{7}));
}

TEST_F(UiUpDownTest, OnClickRunsOnlyWhenTheArrowChangedThePosition) {
  Range(0, 150, 1, 149);
  EXPECT_TRUE(backend.ClickSpin(spin, TUDBtnType::btNext));
  EXPECT_FALSE(backend.ClickSpin(spin, TUDBtnType::btNext));  // at Max
  EXPECT_TRUE(backend.ClickSpin(spin, TUDBtnType::btPrev));
  EXPECT_EQ(clicks, (std::vector<TUDBtnType>{TUDBtnType::btNext, TUDBtnType::btPrev}));
  EXPECT_EQ(spin.Position(), 149);
}

TEST_F(UiUpDownTest, MirrorHearsEveryRealChangeOnce) {
  Range(0, 10, 1, 5);
  backend.ClearChanges();
  spin.SetPosition(5);
  spin.SetRange(0, 10);
  EXPECT_TRUE(backend.Changes().empty());
  backend.ClickSpin(spin, TUDBtnType::btNext);  // the model decides the step
  spin.SetMax(3);                               // range, then the clamped position
  EXPECT_EQ(backend.CountChanges(spin, Property::Position), 2u);
  EXPECT_EQ(backend.CountChanges(spin, Property::Range), 1u);
}

}  // namespace
}  // namespace ui
