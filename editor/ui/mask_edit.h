#pragma once
// The edit box. Used without an edit mask, so any character can be typed.
#include <string>

#include "editor/ui/text_control.h"

namespace ui {

class TMaskEdit : public TTextControl {
 public:
  TMaskEdit(TForm& owner, std::string name);
};

}  // namespace ui
