/*
 * Implements the application's setters, which act only on a real change, the message box that
 * needs an attached backend, and Dispatch, which counts nesting and shows any std::exception from
 * a handler as the standard error box.
 */
#include "editor/ui/application.h"

#include <exception>
#include <stdexcept>

namespace ui {

void TApplication::SetTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  Notify(*this, Property::Title);
}

void TApplication::SetHint(const std::string& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  Raise(OnHint, this);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  if (backend_ == nullptr) throw std::logic_error("message box shown with no backend attached");
  return backend_->MessageBox(text, caption, flags);
}

void TApplication::ShowException(const std::string& message) {
  MessageBox(message + ".", title_, kMbOk | kMbIconStop);
}

bool TApplication::Dispatch(const std::function<void()>& handler) {
  // The guard lowers the depth on every exit, a thrown error included, so DispatchDepth is back to
  // 0 when the loop waits.
  struct Depth {
    int& depth;
    ~Depth() { --depth; }
  } depth{++dispatch_depth_};
  try {
    handler();
    return true;
  } catch (const std::exception& e) {  // datafiles::AppError and the platform's errors
    ShowException(e.what());
  }
  return false;
}

void TApplication::Notify(TObject& sender, Property property, int index) {
  if (backend_ != nullptr) backend_->Changed(sender, property, index);
}

}  // namespace ui
