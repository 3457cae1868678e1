/*
 * Implements the push button: it is a Tab stop from construction, and a click runs OnClick and
 * then hands the button's ModalResult to its form, both in one dispatch.
 */
#include "editor/ui/button.h"

#include "editor/ui/application.h"
#include "editor/ui/form.h"

namespace ui {

TButton::TButton(TForm& owner, std::string name) : TControl(owner, std::move(name), ComponentKind::Button) {
  SetTabStop(true);
}

void TButton::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Notify(Property::Caption);
}

char AccessKeyOf(const std::string& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    const char key = caption[i + 1];
    // "&&" is skipped as a pair: "A&&B" scans past both and returns 0.
    if (key == '&') {
      ++i;
      continue;
    }
    return key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : key;
  }
  return 0;
}

void TButton::UserClick() {
  App().Dispatch([this] {
    Raise(OnClick, this);
    if (modal_result_ != 0) Owner().SetModalResult(modal_result_);
  });
}

}  // namespace ui
