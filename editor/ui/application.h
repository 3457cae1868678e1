#pragma once
// The application object: title, hint text with its OnHint event, the message box, the
// standard error display, and the dispatch of event handlers as the message loop runs them.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/paths.h"
#include "editor/ui/backend.h"
#include "editor/ui/component.h"

namespace ui {

class TApplication : public TObject {
 public:
  TApplication() = default;
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // The native layer; nullptr until one attaches. Changes made while none is attached are
  // not told to anyone (a backend reads the whole model when it attaches).
  Backend* GetBackend() const { return backend_; }
  void SetBackend(Backend* backend) { backend_ = backend; }

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);

  // The program's own file, as the program's start finds it (empty when not told); files
  // shipped beside the program are looked for in its folder.
  const base::PathString& ExeName() const { return exe_name_; }
  void SetExeName(base::PathString path) { exe_name_ = std::move(path); }

  // The hint of whatever the pointer or the menu highlights. Setting a different text
  // raises OnHint at once; an equal text raises nothing.
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint);
  TNotifyEvent OnHint;

  // A modal message box through the backend; returns the button pressed. Throws
  // std::logic_error when no backend is attached.
  int MessageBox(const std::string& text, const std::string& caption, unsigned flags);

  // While a command waits (see Backend::KeepResponding): false when the person asked to stop
  // waiting (Esc). True without a backend.
  bool KeepResponding() { return backend_ == nullptr || backend_->KeepResponding(); }

  // The standard error display: a message box with the application's title, the message
  // followed by ".", and the stop icon (kMbIconStop) with an OK button.
  void ShowException(const std::string& message);

  // Runs an event handler as the message loop does: a datafiles::AppError or any other
  // std::exception that leaves it is shown by ShowException, and the command ends there.
  // Returns true when the handler ran to its end.
  bool Dispatch(const std::function<void()>& handler);

  // The first form created with this application.
  TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front(); }

  // True once the main form has closed: the message loop ends.
  bool Terminated() const { return terminated_; }
  void Terminate() { terminated_ = true; }

  // Tells the backend, if any, that `property` of `sender` changed.
  void Notify(TObject& sender, Property property, int index = -1);

  // How many Dispatch calls run now, one inside the other: 0 while the message loop waits.
  int DispatchDepth() const { return dispatch_depth_; }

 private:
  friend class TForm;
  Backend* backend_ = nullptr;
  std::string title_;
  base::PathString exe_name_;
  std::string hint_;
  std::vector<TForm*> forms_;
  // The forms shown modally now, innermost last, each with the DispatchDepth it was shown at.
  struct ModalShowing {
    TForm* form;
    int depth;
  };
  std::vector<ModalShowing> modal_;
  int dispatch_depth_ = 0;
  bool terminated_ = false;
};

}  // namespace ui
