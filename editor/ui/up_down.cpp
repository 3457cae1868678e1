/*
 * Keeps a spin button's Position inside its range. Each setter notifies only on a real change, and
 * range changes re-clamp Position through SetPosition, which raises no OnClick. Arrow presses step
 * in long long and clamp at the ends.
 */
#include "editor/ui/up_down.h"

#include <algorithm>

#include "editor/ui/application.h"

namespace ui {

TUpDown::TUpDown(TForm& owner, std::string name)
    : TControl(owner, std::move(name), ComponentKind::UpDown) {}

int TUpDown::Low() const { return std::min(min_, max_); }
int TUpDown::High() const { return std::max(min_, max_); }

void TUpDown::SetMin(int min) { SetRange(min, max_); }
void TUpDown::SetMax(int max) { SetRange(min_, max); }

void TUpDown::SetRange(int min, int max) {
  if (min == min_ && max == max_) return;
  min_ = min;
  max_ = max;
  Notify(Property::Range);
  // Runs after the Range notification, so a position moved by the new bounds is reported second.
  Reclamp();
}

void TUpDown::SetIncrement(int increment) {
  if (increment == increment_) return;
  increment_ = increment;
  Notify(Property::Range);
}

void TUpDown::SetPosition(int position) {
  position = std::clamp(position, Low(), High());
  if (position == position_) return;
  position_ = position;
  Notify(Property::Position);
}

void TUpDown::Reclamp() { SetPosition(position_); }

bool TUpDown::UserClickArrow(TUDBtnType button) {
  const long long step = button == TUDBtnType::btNext ? increment_ : -static_cast<long long>(increment_);
  // Clamped, not wrapped: in 7..28 with Increment 7, btNext from 24 gives 31, which clamps to 28.
  const long long next = std::clamp<long long>(position_ + step, Low(), High());
  if (next == position_) return false;
  position_ = static_cast<int>(next);
  Notify(Property::Position);
  // Position is already stored and reported before OnClick runs.
  App().Dispatch([&] { Raise(OnClick, this, button); });
  return true;
}

}  // namespace ui
