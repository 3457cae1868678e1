#pragma once
// A control placed on a form: bounds at 96 DPI, font, visibility, enabled state, tab order
// and keyboard focus.
#include <string>
#include <utility>

#include "editor/ui/component.h"

namespace ui {

constexpr int kShiftJisCharset = 128;  // the font charset of the program's texts

enum class FontColor { WindowText, Black };

struct TFont {
  std::string Name;        // Shift-JIS face name
  int Height = -12;        // negative: character height in pixels without internal leading
  int Charset = kShiftJisCharset;
  FontColor Color = FontColor::WindowText;
  bool operator==(const TFont& o) const {
    return Name == o.Name && Height == o.Height && Charset == o.Charset && Color == o.Color;
  }
  bool operator!=(const TFont& o) const { return !(*this == o); }
};

// How a control came to have the keyboard focus.
enum class FocusCause {
  Program,   // SetFocus() from the program
  Keyboard,  // Tab key
  Mouse,     // a mouse click on the control itself
};

class TControl : public Component {
 public:
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetBounds(int left, int top, int width, int height);

  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);

  bool Visible() const { return visible_; }
  // Hiding the focused control leaves the form with no focused control.
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // Tab order: controls with TabStop() are visited by the Tab key in ascending TabOrder.
  int TabOrder() const { return tab_order_; }
  void SetTabOrder(int order) { tab_order_ = order; }
  bool TabStop() const { return tab_stop_; }
  void SetTabStop(bool stop) { tab_stop_ = stop; }

  // What a screen reader calls this control (Shift-JIS); empty: the system's own guess, the
  // label standing before it. Read by the backend whenever asked, so it may change any time.
  const std::string& AccessibleName() const { return accessible_name_; }
  void SetAccessibleName(std::string name) { accessible_name_ = std::move(name); }

  // Whether this kind of control can hold the keyboard focus at all.
  virtual bool Focusable() const { return false; }
  // Whether a mouse click on the control moves the focus to it.
  virtual bool TakesFocusOnClick() const { return true; }
  // True when focusable, visible and enabled.
  bool CanFocus() const;
  // Moves the keyboard focus here (as the program does). Does nothing and returns false for
  // a control that cannot take it now (hidden, disabled or not focusable).
  bool SetFocus();
  bool Focused() const;

 protected:
  TControl(TForm& owner, std::string name, ComponentKind kind);
  // Called by the form when this control gains the focus (not when it already had it).
  virtual void FocusGained(FocusCause) {}

 private:
  friend class TForm;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TFont font_;
  bool visible_ = true;
  bool enabled_ = true;
  int tab_order_ = -1;
  bool tab_stop_ = false;
  std::string accessible_name_;
};

}  // namespace ui
