#pragma once
// The edit box. Used without an edit mask, so any character can be typed.
#include <string>

#include "editor/ui/text_control.h"

namespace ui {

class TUpDown;

class TMaskEdit : public TTextControl {
 public:
  TMaskEdit(TForm& owner, std::string name);

  // The spin that the up and down arrow keys press while this box has the focus (none:
  // nullptr). The spin belongs to the same form and lives as long as the box.
  TUpDown* ArrowKeySpin() const { return arrow_key_spin_; }
  void SetArrowKeySpin(TUpDown* spin) { arrow_key_spin_ = spin; }

 private:
  TUpDown* arrow_key_spin_ = nullptr;
};

}  // namespace ui
