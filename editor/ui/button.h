#pragma once
// A push button. A button with a ModalResult ends the modal showing of its form when
// pressed, with that result.
#include <string>

#include "editor/ui/control.h"

namespace ui {

class TButton : public TControl {
 public:
  TButton(TForm& owner, std::string name);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  // 0: pressing the button leaves its form open.
  int ModalResult() const { return modal_result_; }
  void SetModalResult(int result) { modal_result_ = result; }

  bool Focusable() const override { return true; }

  TNotifyEvent OnClick;

  // The person pressed the button (click, Space, or Enter/Esc for a default/cancel button):
  // OnClick runs, then the form takes the button's ModalResult. Dispatched.
  void UserClick();

 private:
  std::string caption_;
  int modal_result_ = 0;
};

}  // namespace ui
