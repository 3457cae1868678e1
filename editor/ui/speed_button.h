#pragma once
// The speed button. Buttons of one form with the same GroupIndex (not 0) form a group of
// which at most one is down. With AllowAllUp off (this program), the button that is down can
// only be raised by putting another of its group down.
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
  bool AllowAllUp() const { return allow_all_up_; }
  void SetAllowAllUp(bool allow) { allow_all_up_ = allow; }

  bool Down() const { return down_; }
  // Program: SetDown(true) raises the others of the group and runs no handler. A button with
  // GroupIndex 0 never stays down; SetDown(false) on the down button of a group is ignored
  // unless AllowAllUp.
  void SetDown(bool down);

  TNotifyEvent OnClick;

  // The person pressed the button: in a group it goes down (the others up) and OnClick runs,
  // also when it was down already (with AllowAllUp a down button goes up instead). Dispatched.
  void UserPress();

 private:
  void ApplyDown(bool down);

  std::string caption_;
  int group_index_ = 0;
  bool allow_all_up_ = false;
  bool down_ = false;
};

}  // namespace ui
