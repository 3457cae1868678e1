/*
 * Builds the label, shape and status bar. Each setter stores a new value and notifies its
 * property; an equal value changes nothing.
 */
#include "editor/ui/static_controls.h"

namespace ui {

TLabel::TLabel(TForm& owner, std::string name)
    : TControl(owner, std::move(name), ComponentKind::Label) {}

void TLabel::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Notify(Property::Caption);
}

TShape::TShape(TForm& owner, std::string name)
    : TControl(owner, std::move(name), ComponentKind::Shape) {}

TStatusBar::TStatusBar(TForm& owner, std::string name)
    : TControl(owner, std::move(name), ComponentKind::StatusBar) {}

void TStatusBar::SetSimpleText(const std::string& text) {
  if (text == simple_text_) return;
  simple_text_ = text;
  // The backend mirrors this as StatusText.
  Notify(Property::StatusText);
}

}  // namespace ui
