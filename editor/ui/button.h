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

  // The button Enter presses when the focus is on no button (nor on a list that answers
  // Enter itself). At most one a form; set before the form is shown.
  bool Default() const { return default_; }
  void SetDefault(bool isDefault) { default_ = isDefault; }

  bool Focusable() const override { return true; }

  TNotifyEvent OnClick;

  // The person pressed the button (click, Space, or Enter/Esc for a default/cancel button):
  // OnClick runs, then the form takes the button's ModalResult. Dispatched.
  void UserClick();

 private:
  std::string caption_;
  int modal_result_ = 0;
  bool default_ = false;
};

// The access key of a caption: the character after its "&" ("開く(&O)" gives 'O'), in upper
// case; 0 for none ("&&" is a plain "&").
char AccessKeyOf(const std::string& caption);

}  // namespace ui
