#include "editor/ui/timer.h"

#include "editor/ui/form.h"

namespace ui {

TTimer::TTimer(TForm& owner, std::string name) : Component(&owner, std::move(name), ComponentKind::Timer) {}

void TTimer::SetInterval(unsigned interval) {
  if (interval == interval_) return;
  interval_ = interval;
  Notify(Property::Interval);
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Notify(Property::Enabled);
}

bool TTimer::UserTimer() {
  if (!enabled_) return false;
  const bool waiting = Owner().Waiting();
  if (!waiting && !under_dialogs_) return false;
  // A tick under a dialog may come inside a tick's own message box: each says its own.
  struct Restore {
    bool& flag;
    bool before;
    ~Restore() { flag = before; }
  } restore{form_waiting_, form_waiting_};
  form_waiting_ = waiting;
  return App().Dispatch([this] { Raise(OnTimer, this); });
}

}  // namespace ui
