#include "editor/ui/speed_button.h"

#include "editor/ui/application.h"
#include "editor/ui/form.h"

namespace ui {

TSpeedButton::TSpeedButton(TForm& owner, std::string name)
    : TControl(owner, std::move(name), ComponentKind::SpeedButton) {}

void TSpeedButton::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Notify(Property::Caption);
}

void TSpeedButton::SetDown(bool down) {
  if (group_index_ == 0) down = false;
  if (down == down_) return;
  if (!down && !allow_all_up_) return;  // only another button of the group raises it
  ApplyDown(down);
}

void TSpeedButton::ApplyDown(bool down) {
  down_ = down;
  Notify(Property::Down);
  if (!down_) return;
  for (TControl* control : Owner().Controls()) {
    auto* other = dynamic_cast<TSpeedButton*>(control);
    if (other != nullptr && other != this && other->group_index_ == group_index_ && other->down_) {
      other->down_ = false;
      other->Notify(Property::Down);
    }
  }
}

void TSpeedButton::UserPress() {
  if (group_index_ != 0) {
    if (!down_) {
      ApplyDown(true);
    } else if (allow_all_up_) {
      ApplyDown(false);
    }
  }
  App().Dispatch([this] { Raise(OnClick, this); });
}

}  // namespace ui
