#pragma once
// Controls that only show something: label, shape, status bar; and the plain push button.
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

 private:
  std::string caption_;
  bool auto_size_ = true;
};

enum class TShapeType { stRectangle };

// A rectangle drawn with a pen of one pixel (here: the dividing line).
class TShape : public TControl {
 public:
  TShape(TForm& owner, std::string name);
  TShapeType Shape() const { return TShapeType::stRectangle; }
};

// The status bar along the bottom edge. In simple mode it shows SimpleText across its whole
// width.
class TStatusBar : public TControl {
 public:
  TStatusBar(TForm& owner, std::string name);

  bool SimplePanel() const { return simple_panel_; }
  void SetSimplePanel(bool on);
  const std::string& SimpleText() const { return simple_text_; }
  void SetSimpleText(const std::string& text);

 private:
  bool simple_panel_ = false;
  std::string simple_text_;
};

class TButton : public TControl {
 public:
  TButton(TForm& owner, std::string name);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool Focusable() const override { return true; }

  TNotifyEvent OnClick;
  // The person clicked the button: OnClick runs, dispatched.
  void UserClick();

 private:
  std::string caption_;
};

}  // namespace ui
