#pragma once
// The editing core shared by the edit box and the combo box: a Shift-JIS text, a caret and
// selection counted in bytes, MaxLength and the OnChange event. Gaining the focus other than
// by a mouse click on the control selects the whole text (AutoSelect, on for every box).
//
// Program and person differ:
// - SetText (the program) takes any text, whatever its length; a different text raises
//   OnChange before returning (where the control raises it for program changes, see
//   RaisesChangeForProgram), an equal text raises nothing. A handler may set the text again
//   from inside its own OnChange; that inner call raises OnChange once more only if it
//   changes the text. After a program change the caret keeps its byte offset, moved back to
//   the new length and to the start of a character if needed, and the selection is cleared.
// - The person types, pastes and deletes in the native box, which edits its own text; the
//   backend then reports the box's new text and selection through UserEdited, and OnChange
//   runs at once when the text changed. MaxLength limits only what the person adds, counted
//   in Shift-JIS bytes: before the box takes a keystroke or a paste, the backend asks
//   FitInsertion or FitPaste what of it may go in (a typed character that does not fit is
//   refused whole, a paste keeps the characters that fit).
#include <cstddef>
#include <string>
#include <string_view>

#include "editor/ui/control.h"

namespace ui {

// Whether the input method (for typing Japanese) may be used in a box. A native layer applies
// it when it creates the control.
enum class TImeMode { imDontCare, imDisable };

class TTextControl : public TControl {
 public:
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);

  // 0 = no limit.
  int MaxLength() const { return max_length_; }
  void SetMaxLength(int bytes);

  // Byte offsets into Text(); the caret stands at SelStart() + SelLength().
  size_t SelStart() const { return sel_start_; }
  size_t SelLength() const { return sel_length_; }
  size_t CaretPos() const { return sel_start_ + sel_length_; }
  std::string SelText() const { return text_.substr(sel_start_, sel_length_); }
  // Kept inside the text and on character boundaries.
  void SetSelection(size_t start, size_t length);
  void SelectAll();

  TImeMode ImeMode() const { return ime_mode_; }
  void SetImeMode(TImeMode mode) { ime_mode_ = mode; }

  TNotifyEvent OnChange;

  bool Focusable() const override { return true; }

  // --- The person (see component.h) ---

  // The person selected with the mouse or keys, or clicked the caret into place.
  void UserSelect(size_t start, size_t length);
  // A native control already shows this text and selection (the person edited it there):
  // adopted without telling the backend back, and OnChange runs when the text differs.
  void UserEdited(const std::string& text, size_t sel_start, size_t sel_length);

  // What of `insertion` the person may put over the current selection under MaxLength:
  // whole characters only, possibly none. For a backend that filters keystrokes.
  std::string FitInsertion(std::string_view insertion) const;
  // What of a clipboard text a paste puts over the current selection: its first line (a
  // one-line box), fitted by FitInsertion. Both the native and the headless paste use it.
  std::string FitPaste(std::string_view clipboard) const;

 protected:
  TTextControl(TForm& owner, std::string name, ComponentKind kind);
  void FocusGained(FocusCause cause) override;
  // Whether SetText from the program raises OnChange (the edit box does, the combo box
  // raises it only for the person's changes).
  virtual bool RaisesChangeForProgram() const { return true; }

 private:
  // Raises OnChange, guarding against endless re-entry.
  void RaiseChange();

  std::string text_;
  int max_length_ = 0;
  size_t sel_start_ = 0;
  size_t sel_length_ = 0;
  TImeMode ime_mode_ = TImeMode::imDontCare;
  int change_depth_ = 0;
};

}  // namespace ui
