/*
 * Speed buttons keep a caption and a down state. Putting one down walks every control of the
 * owning form and raises each other down button of the same non-zero group. The person's press and
 * the program's SetDown share PutDown, but only a press dispatches OnClick.
 */
#include "editor/ui/speed_button.h"

#include <algorithm>
#include <vector>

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

// Only another button of the group raises the one that is down.
void TSpeedButton::SetDown(bool down) {
  // SetDown(false) and buttons of group 0 fall through with no effect.
  if (down && group_index_ != 0 && !down_) PutDown();
}

void TSpeedButton::PutDown() {
  down_ = true;
  Notify(Property::Down);
  for (TControl* control : Owner().Controls()) {
    auto* other = dynamic_cast<TSpeedButton*>(control);
    if (other != nullptr && other != this && other->group_index_ == group_index_ && other->down_) {
      other->down_ = false;
      other->Notify(Property::Down);
    }
  }
}

void TSpeedButton::UserPress() {
  // A press on a button that is already down skips PutDown but still dispatches OnClick.
  if (group_index_ != 0 && !down_) PutDown();
  App().Dispatch([this] { Raise(OnClick, this); });
}

TSpeedButton* TSpeedButton::GroupNeighbour(bool forward) const {
  std::vector<TSpeedButton*> group;
  for (TControl* control : Owner().Controls()) {
    auto* other = dynamic_cast<TSpeedButton*>(control);
    // This button is kept even if it cannot take the focus. With group 0 it stays alone, and
    // nullptr results.
    if (other != nullptr && (other == this || (group_index_ != 0 && other->group_index_ == group_index_ && other->CanFocus())))
      group.push_back(other);
  }
  if (group.size() < 2) return nullptr;
  std::stable_sort(group.begin(), group.end(),
                   [](const TSpeedButton* a, const TSpeedButton* b) { return a->TabOrder() < b->TabOrder(); });
  const size_t at = size_t(std::find(group.begin(), group.end(), this) - group.begin());
  // Backward adds size - 1 rather than subtracting, so the unsigned index never wraps: with 3
  // buttons, going back from 0 gives (0 + 2) % 3 = 2.
  return group[(at + (forward ? 1 : group.size() - 1)) % group.size()];
}

}  // namespace ui
