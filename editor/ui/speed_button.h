#pragma once
// The speed button. Buttons of one form with the same GroupIndex (not 0) form a group of
// which at most one is down. The button that is down can only be raised by putting another
// of its group down (AllowAllUp off).
#include <string>

#include "editor/ui/control.h"

namespace ui {

class TSpeedButton : public TControl {
 public:
  TSpeedButton(TForm& owner, std::string name);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  int GroupIndex() const { return group_index_; }
  void SetGroupIndex(int index) { group_index_ = index; }

  bool Down() const { return down_; }
  // Program: SetDown(true) raises the others of the group and runs no handler. A button with
  // GroupIndex 0 never stays down; SetDown(false) on the down button of a group is ignored.
  void SetDown(bool down);

  TNotifyEvent OnClick;

  // A click leaves the focus where it was; a tab stop takes it from the keyboard, where the
  // space bar presses it.
  bool Focusable() const override { return TabStop(); }
  bool TakesFocusOnClick() const override { return false; }

  // The person pressed the button: in a group it goes down (the others up) and OnClick runs,
  // also when it was down already. Dispatched.
  void UserPress();

  // The button of this one's group that an arrow key moves the focus to: the next (forward)
  // or previous one in tab order that can take the focus, round from the last to the first;
  // nullptr when there is no other.
  TSpeedButton* GroupNeighbour(bool forward) const;

 private:
  void PutDown();

  std::string caption_;
  int group_index_ = 0;
  bool down_ = false;
};

}  // namespace ui
