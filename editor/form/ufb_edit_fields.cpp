// The editing rules of the boxes and spins. Every change of a box's text, typed or set by
// the program, is read as a number, brought into the pair's range, handed to the spin and
// written back as plain decimal text; a click on a spin writes its position into the box.
// Writing the text back runs the same rule once more inside itself (the box raises its
// change event synchronously); that inner run finds the text in its final form and ends.
#include <cstdint>
#include <limits>
#include <string>

#include "datafiles/edit_rules.h"
#include "editor/form/ufb_edit.h"

namespace editor {

int32_t ParseClamped(std::string_view text, int32_t minimum, int32_t maximum) {
  if (text.empty()) return 0;  // returned as it is, not brought into range

  size_t i = 0;
  const auto isBlank = [](char c) { return c == ' ' || (c >= 9 && c <= 13); };
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Digits beyond the 32-bit range only come from pasted junk; they saturate, which keeps
  // -2147483648 readable and every larger number at the nearer end.
  constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
  int64_t number = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    number = number * 10 + (text[i] - '0');
    if (number > kLimit) number = kLimit;
  }
  if (negative) number = -number;
  if (number > maximum) return maximum;
  if (number < minimum) return minimum;
  return static_cast<int32_t>(number);
}

// Pairs with a spin: the value is the spin's position.
void TForm1::PairChange(int n) {
  ui::TMaskEdit& box = MaskEdit(n);
  ui::TUpDown& spin = UpDown(n);
  spin.SetPosition(ParseClamped(box.Text(), spin.Min(), spin.Max()));
  box.SetText(std::to_string(spin.Position()));
}

// Funds and population: the value is the text itself, 0 to 2147483647.
void TForm1::AmountChange(int n) {
  ui::TMaskEdit& box = MaskEdit(n);
  const datafiles::EditRule& rule = datafiles::RuleOfBox(n);
  box.SetText(std::to_string(ParseClamped(box.Text(), rule.min, rule.max)));
}

void TForm1::SpinClick(int n) {
  ui::TMaskEdit& box = MaskEdit(n);
  box.SetText(std::to_string(UpDown(n).Position()));
  // The whole text selected, so that typing replaces the value: gaining the focus selects it,
  // but a box that has the focus already keeps its caret, so it is selected here as well.
  box.SetFocus();
  box.SelectAll();
}

void TForm1::ShowInPair(int n, int32_t value) {
  ui::TMaskEdit& box = MaskEdit(n);
  ui::TUpDown& spin = UpDown(n);
  box.SetText(std::to_string(value));
  // The whole value, never its low 16 bits: the spin brings it to the nearer end of its
  // range, and the box then shows exactly what a save will store.
  spin.SetPosition(value);
  box.SetText(std::to_string(spin.Position()));
}

// The HP cap: hp is held at or below maxHp. Lowering maxHp lowers hp at once; raising it
// leaves hp as it is.
void TForm1::MaskEdit2Change(ui::TObject*) {
  PairChange(2);
  UpDown1.SetMax(UpDown2.Position());
  MaskEdit1Change(&MaskEdit1);
}

void TForm1::MaskEdit1Change(ui::TObject*) { PairChange(1); }
void TForm1::MaskEdit3Change(ui::TObject*) { PairChange(3); }
void TForm1::MaskEdit4Change(ui::TObject*) { PairChange(4); }
void TForm1::MaskEdit5Change(ui::TObject*) { PairChange(5); }
void TForm1::MaskEdit6Change(ui::TObject*) { PairChange(6); }
void TForm1::MaskEdit7Change(ui::TObject*) { PairChange(7); }
void TForm1::MaskEdit8Change(ui::TObject*) { PairChange(8); }
void TForm1::MaskEdit9Change(ui::TObject*) { PairChange(9); }
void TForm1::MaskEdit10Change(ui::TObject*) { PairChange(10); }
void TForm1::MaskEdit11Change(ui::TObject*) { PairChange(11); }
void TForm1::MaskEdit12Change(ui::TObject*) { PairChange(12); }
void TForm1::MaskEdit13Change(ui::TObject*) { AmountChange(13); }
void TForm1::MaskEdit14Change(ui::TObject*) { AmountChange(14); }
void TForm1::MaskEdit15Change(ui::TObject*) { PairChange(15); }
void TForm1::MaskEdit16Change(ui::TObject*) { PairChange(16); }
void TForm1::MaskEdit17Change(ui::TObject*) { PairChange(17); }
void TForm1::MaskEdit18Change(ui::TObject*) { PairChange(18); }
void TForm1::MaskEdit19Change(ui::TObject*) { PairChange(19); }
void TForm1::MaskEdit20Change(ui::TObject*) { PairChange(20); }
void TForm1::MaskEdit21Change(ui::TObject*) { PairChange(21); }

void TForm1::UpDown1Click(ui::TObject*, ui::TUDBtnType) { SpinClick(1); }
void TForm1::UpDown2Click(ui::TObject*, ui::TUDBtnType) { SpinClick(2); }
void TForm1::UpDown3Click(ui::TObject*, ui::TUDBtnType) { SpinClick(3); }
void TForm1::UpDown4Click(ui::TObject*, ui::TUDBtnType) { SpinClick(4); }
void TForm1::UpDown5Click(ui::TObject*, ui::TUDBtnType) { SpinClick(5); }
void TForm1::UpDown6Click(ui::TObject*, ui::TUDBtnType) { SpinClick(6); }
void TForm1::UpDown7Click(ui::TObject*, ui::TUDBtnType) { SpinClick(7); }
void TForm1::UpDown8Click(ui::TObject*, ui::TUDBtnType) { SpinClick(8); }
void TForm1::UpDown9Click(ui::TObject*, ui::TUDBtnType) { SpinClick(9); }
void TForm1::UpDown10Click(ui::TObject*, ui::TUDBtnType) { SpinClick(10); }
void TForm1::UpDown11Click(ui::TObject*, ui::TUDBtnType) { SpinClick(11); }
void TForm1::UpDown12Click(ui::TObject*, ui::TUDBtnType) { SpinClick(12); }
void TForm1::UpDown15Click(ui::TObject*, ui::TUDBtnType) { SpinClick(15); }
void TForm1::UpDown16Click(ui::TObject*, ui::TUDBtnType) { SpinClick(16); }
void TForm1::UpDown17Click(ui::TObject*, ui::TUDBtnType) { SpinClick(17); }
void TForm1::UpDown18Click(ui::TObject*, ui::TUDBtnType) { SpinClick(18); }
void TForm1::UpDown19Click(ui::TObject*, ui::TUDBtnType) { SpinClick(19); }
void TForm1::UpDown20Click(ui::TObject*, ui::TUDBtnType) { SpinClick(20); }
void TForm1::UpDown21Click(ui::TObject*, ui::TUDBtnType) { SpinClick(21); }

}  // namespace editor
