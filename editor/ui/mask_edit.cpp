/*
 * Builds the edit box as a text control of kind MaskEdit.
 */
#include "editor/ui/mask_edit.h"

namespace ui {

TMaskEdit::TMaskEdit(TForm& owner, std::string name)
    : TTextControl(owner, std::move(name), ComponentKind::MaskEdit) {}

}  // namespace ui
