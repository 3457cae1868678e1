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

void TButton::UserClick() {
  App().Dispatch([this] {
    Raise(OnClick, this);
    if (modal_result_ != 0) Owner().SetModalResult(modal_result_);
  });
}

}  // namespace ui
