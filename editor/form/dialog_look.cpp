/*
 * Builds the shared dialog look: a font made fresh for each caller, a helper that gives a form its
 * caption, frame, centred place, font and size, and one that lays out a bottom row of buttons.
 */
#include "editor/form/dialog_look.h"

#include "base/text_encoding.h"

namespace editor {

ui::TFont DialogFont() {
  ui::TFont font;
  font.Name = base::SjisFromUtf8("ＭＳ Ｐゴシック");
  font.Height = -12;
  return font;
}

void StyleAsDialog(ui::TForm& dialog, const char* captionUtf8, int width, int height) {
  dialog.SetCaption(base::SjisFromUtf8(captionUtf8));
  dialog.SetBorderStyle(ui::TFormBorderStyle::bsDialog);
  dialog.SetPosition(ui::TPosition::poScreenCenter);
  dialog.SetFont(DialogFont());
  dialog.SetSize(width, height);
}

void PlaceButtonRow(std::initializer_list<DialogButton> buttons, int top, int firstTabOrder) {
  int tabOrder = firstTabOrder;
  for (const DialogButton& spec : buttons) {
    spec.button->SetId(spec.id);
    spec.button->SetCaption(base::SjisFromUtf8(spec.captionUtf8));
    // Every button in the row shares `top` and the fixed 25-pixel height, so only `left` and
    // `width` differ.
    spec.button->SetBounds(spec.left, top, spec.width, 25);
    spec.button->SetFont(DialogFont());
    // Tab order follows list order: with firstTabOrder 4 and three buttons, they get 4, 5 and 6.
    spec.button->SetTabOrder(tabOrder++);
    spec.button->SetDefault(spec.isDefault);
  }
}

}  // namespace editor
