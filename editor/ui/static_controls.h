#pragma once
// Controls that only show something: label, shape, status bar.
#include <string>

#include "editor/ui/control.h"

namespace ui {

class TLabel : public TControl {
 public:
  TLabel(TForm& owner, std::string name);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // Off: the design bounds stay whatever the caption.
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool on) { auto_size_ = on; }
  // The control this label names (nullptr: none). A screen reader takes a control's name from
  // the label just before it, so the backend places the label there.
  TControl* FocusControl() const { return focus_control_; }
  void SetFocusControl(TControl* control) { focus_control_ = control; }

 private:
  std::string caption_;
  bool auto_size_ = true;
  TControl* focus_control_ = nullptr;
};

// A rectangle drawn with a pen of one pixel (here: the dividing line).
class TShape : public TControl {
 public:
  TShape(TForm& owner, std::string name);
};

// The status bar along the bottom edge, in simple mode: one text, SimpleText, across its
// whole width.
class TStatusBar : public TControl {
 public:
  TStatusBar(TForm& owner, std::string name);

  const std::string& SimpleText() const { return simple_text_; }
  void SetSimpleText(const std::string& text);

 private:
  std::string simple_text_;
};

}  // namespace ui
