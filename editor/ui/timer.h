#pragma once
// A timer on a form: OnTimer every Interval milliseconds while Enabled, as the native layer's
// clock says.
//
// A tick is something the program starts by itself, not the person: it runs only while its
// form waits for the person (TForm::Waiting), never inside a handler, a message box or a
// dialog of that form's, nor under a form shown modally over it. A tick that comes meanwhile
// is dropped; the next one comes an Interval later. A timer set to run under dialogs also
// ticks while a message box or a dialog is open over its form (the native layer delivers
// ticks only where a message loop runs: the program's own, a message box's, a dialog's);
// such a tick must neither ask the person anything nor change what the person acts on.
#include <string>

#include "editor/ui/component.h"

namespace ui {

class TTimer : public Component {
 public:
  TTimer(TForm& owner, std::string name);

  // Milliseconds between ticks; 1000 unless set.
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned interval);
  // False until set: a timer costs nothing while it is off.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // False unless set: see above.
  bool UnderDialogs() const { return under_dialogs_; }
  void SetUnderDialogs(bool underDialogs) { under_dialogs_ = underDialogs; }
  // While OnTimer runs: whether the tick came while its form waited for the person (no
  // handler, message box or dialog of the program open). Always true for a timer that does
  // not run under dialogs.
  bool FormWaiting() const { return form_waiting_; }

  TNotifyEvent OnTimer;

  // The native clock ticked. Runs OnTimer (dispatched) when the timer is on and its form
  // waits for the person; returns whether it ran.
  bool UserTimer();

 private:
  unsigned interval_ = 1000;
  bool enabled_ = false;
  bool under_dialogs_ = false;
  bool form_waiting_ = true;
};

}  // namespace ui
