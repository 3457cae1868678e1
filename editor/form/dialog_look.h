#pragma once
// The look the program's own dialogs share: a fixed dialog frame centred on the screen, the
// main window's face at 12 pixels, a size in pixels at 96 DPI.
#include <initializer_list>

#include "editor/ui/button.h"
#include "editor/ui/form.h"

namespace editor {

// The font of a dialog and of every control on it.
ui::TFont DialogFont();

// Gives `dialog` its caption (UTF-8), the dialog frame, the centred place, DialogFont() and
// its size.
void StyleAsDialog(ui::TForm& dialog, const char* captionUtf8, int width, int height);

// One button of a row along a dialog's bottom. Its caption carries its access key
// ("開く(&O)"); 閉じる has none, Esc presses it.
struct DialogButton {
  ui::TButton* button;
  int id;
  const char* captionUtf8;
  int left, width;
  bool isDefault = false;  // the one Enter presses (ui::TButton::Default)
};

// Gives the focus back, when its scope ends, to the control of `form` that had it when the
// scope began, should that control have lost it on the way (a list refilled disables its
// buttons for a moment, and a disabled control drops the focus): a keyboard user stays where
// they were.
class FocusKeeper {
 public:
  explicit FocusKeeper(ui::TForm& form) : form_(form), focused_(form.FocusedControl()) {}
  ~FocusKeeper() {
    if (form_.FocusedControl() == nullptr && focused_ != nullptr && focused_->CanFocus()) focused_->SetFocus();
  }
  FocusKeeper(const FocusKeeper&) = delete;
  FocusKeeper& operator=(const FocusKeeper&) = delete;

 private:
  ui::TForm& form_;
  ui::TControl* focused_;
};

// Places `buttons` at `top`, 25 pixels high in DialogFont(), left to right in tab order from
// `firstTabOrder`.
void PlaceButtonRow(std::initializer_list<DialogButton> buttons, int top, int firstTabOrder);

}  // namespace editor
