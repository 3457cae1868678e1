/*
 * Implements a control's setters, which tell the backend only on a real change, and its focus
 * calls, which all go through the owning form.
 */
#include "editor/ui/control.h"

#include "editor/ui/form.h"

namespace ui {

TControl::TControl(TForm& owner, std::string name, ComponentKind kind)
    : Component(&owner, std::move(name), kind) {}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Notify(Property::Bounds);
}

void TControl::SetFont(const TFont& font) {
  if (font == font_) return;
  font_ = font;
  Notify(Property::Font);
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Notify(Property::Visible);
  // The backend hears of the change first; then the focus leaves, as a hidden or disabled control
  // cannot keep it, and the form has no focused control.
  if (!visible_ && Focused()) Owner().MoveFocus(nullptr, FocusCause::Program, true);
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Notify(Property::Enabled);
  if (!enabled_ && Focused()) Owner().MoveFocus(nullptr, FocusCause::Program, true);
}

bool TControl::CanFocus() const { return Focusable() && visible_ && enabled_; }

// The form's MoveFocus decides whether this control can take the focus now.
bool TControl::SetFocus() { return Owner().MoveFocus(this, FocusCause::Program, true); }

bool TControl::Focused() const { return Owner().FocusedControl() == this; }

}  // namespace ui
