// The 編集 menu: undo and redo, the commands that set values to their maximum, and the list
// of changes.
//
// A step is what one action of the person changed in the image as Save As would write it:
// a typing burst in one box while it keeps the focus, one spin click, one item choice, one
// command. It keeps every value it changed whole, before and after, so every value a rule
// changed with it (hp capped by a lower maxHp, an item's bonuses) comes back with it. Showing
// a character (which may bring stored values into range) and Open are no steps: they move the
// checkpoint the next step starts from. A character once shown keeps its values as shown,
// also after an undo.
#include <algorithm>
#include <memory>
#include <string_view>

#include "datafiles/edit_rules.h"
#include "editor/form/changes_dialog.h"
#include "editor/form/ufb_edit.h"

namespace editor {
namespace {

std::string_view BytesOf(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::vector<datafiles::SaveChange> TForm1::Changes() const {
  if (!ImageHeld()) return {};
  return datafiles::ListSaveChanges(BytesOf(savedImage_), BytesOf(ImageAsSaveAsWouldWriteIt()));
}

bool TForm1::HasUnsavedChanges() const {
  // A value merely brought into range is the window's, not the person's: the file keeps
  // what the game wrote, and the window shows the same when it is opened again.
  const std::vector<datafiles::SaveChange> changes = Changes();
  return std::any_of(changes.begin(), changes.end(),
                     [](const datafiles::SaveChange& change) { return !change.broughtIntoRange; });
}

void TForm1::UpdateEditMenu() {
  const bool held = ImageHeld();
  KU1.SetEnabled(held && !undo_.empty());
  KY1.SetEnabled(held && !redo_.empty());
  for (ui::TMenuItem* item : {&KMC1, &KMA1, &KRH1, &KMW1, &KB1, &KL1}) item->SetEnabled(held);
}

void TForm1::ClearHistory() {
  undo_.clear();
  redo_.clear();
  burstOpen_ = false;
  checkpoint_.clear();
  UpdateEditMenu();
}

void TForm1::TakeCheckpoint() {
  burstOpen_ = false;
  if (ImageHeld()) checkpoint_ = ImageAsSaveAsWouldWriteIt();
}

void TForm1::BoxEdited(int n, bool burst) {
  if (programDepth_ > 0 || !ImageHeld()) return;
  // The character block's boxes and the item box belong to the character shown.
  RecordStep(n <= 9 ? session_.currentCharacter : -1, n, burst);
}

void TForm1::RecordStep(int character, int box, bool burst) {
  if (!ImageHeld()) return;
  const std::vector<uint8_t> now = ImageAsSaveAsWouldWriteIt();
  const bool continues = burst && burstOpen_ && !undo_.empty() && burstBox_ == box &&
                         burstFocusMoves_ == FocusMoves() && undo_.back().character == character;
  UndoStep fresh;
  UndoStep& step = continues ? undo_.back() : fresh;
  // Whole values, never single bytes: a step undone after a value was brought into range in
  // between must not mix the bytes of two values.
  for (const datafiles::ValueSpan& span : datafiles::EditedValueSpans()) {
    if (span.offset + span.size > now.size() || span.offset + span.size > checkpoint_.size()) continue;
    const uint8_t* was = checkpoint_.data() + span.offset;
    const uint8_t* is = now.data() + span.offset;
    if (std::equal(was, was + span.size, is)) continue;
    auto known = std::find_if(step.values.begin(), step.values.end(),
                              [&](const ValueChange& c) { return c.offset == span.offset; });
    if (known == step.values.end()) {
      ValueChange change{uint32_t(span.offset), uint8_t(span.size), {}, {}};
      std::copy(was, was + span.size, change.before.begin());
      step.values.push_back(change);
      known = step.values.end() - 1;
    }
    std::copy(is, is + span.size, known->after.begin());
  }
  checkpoint_ = now;
  // Values a burst changed and then changed back are no change of the step.
  std::vector<ValueChange>& values = step.values;
  values.erase(std::remove_if(values.begin(), values.end(), [](const ValueChange& c) { return c.before == c.after; }),
               values.end());
  if (continues && values.empty()) {
    // The burst has come back to where it began: no step; typing on starts a new one.
    undo_.pop_back();
    burstOpen_ = false;
    UpdateEditMenu();
    return;
  }
  if (!continues) {
    if (fresh.values.empty()) {
      // Nothing changed (a text that reads as the same value, a spin at its end): no step,
      // and no burst to continue either.
      burstOpen_ = false;
      return;
    }
    fresh.character = character;
    fresh.box = box;
    undo_.push_back(std::move(fresh));
    if (undo_.size() > kUndoLimit) undo_.erase(undo_.begin());
  }
  redo_.clear();  // a new change drops what could be done again
  burstOpen_ = burst;
  burstBox_ = box;
  burstFocusMoves_ = FocusMoves();
  UpdateEditMenu();
}

void TForm1::StoreControlsIntoImage() {
  StoreCharacter();
  StoreWorldControls();
}

void TForm1::ShowFromImage(int character) {
  const DepthScope programChange(programDepth_);
  session_.firstSelectDone = false;  // the image is what to show: nothing is stored first
  SelectCharacter(character + 1);
  for (int k = 1; k <= 10; ++k) SpeedButton(k).SetDown(k == character + 1);
  session_.firstSelectDone = true;
  FillWorldControls();
}

void TForm1::ApplyStep(const UndoStep& step, bool undo) {
  StoreControlsIntoImage();
  for (const ValueChange& change : step.values) {
    const std::array<uint8_t, 4>& value = undo ? change.before : change.after;
    std::copy(value.begin(), value.begin() + change.size, image_->buffer.begin() + change.offset);
  }
  // A value the step gives back may lie out of range where showing a character has brought
  // its neighbours into range since (hp above a maxHp shown lower): every character shown
  // is held as the window shows it, so that Save never writes a value half taken back.
  for (int character = 0; character < datafiles::kCharacterCount; ++character)
    if (characterShown_[size_t(character)]) datafiles::BringIntoRange(*image_, character);
  // The character the step touched is shown, as its button shows it; a step on the country
  // alone leaves the shown character.
  ShowFromImage(step.character >= 0 ? step.character : session_.currentCharacter);
  TakeCheckpoint();
  if (step.box == 0)
    ComboBox.SetFocus();
  else if (step.box > 0)
    MaskEdit(step.box).SetFocus();
}

void TForm1::KU1Click(ui::TObject*) {
  if (!ImageHeld() || undo_.empty()) return;
  UndoStep step = std::move(undo_.back());
  undo_.pop_back();
  ApplyStep(step, true);
  redo_.push_back(std::move(step));
  UpdateEditMenu();
}

void TForm1::KY1Click(ui::TObject*) {
  if (!ImageHeld() || redo_.empty()) return;
  UndoStep step = std::move(redo_.back());
  redo_.pop_back();
  ApplyStep(step, false);
  undo_.push_back(std::move(step));
  UpdateEditMenu();
}

void TForm1::RunMaxCommand(void (*command)(datafiles::SaveImage&, int), int character) {
  if (!ImageHeld()) return;
  StoreControlsIntoImage();
  command(*image_, character);
  ShowFromImage(session_.currentCharacter);  // the shown character stays shown
  RecordStep(character, -1, false);
}

void TForm1::KMC1Click(ui::TObject*) {
  RunMaxCommand([](datafiles::SaveImage& image, int character) { datafiles::MaxCharacter(image, character); },
                session_.currentCharacter);
}

void TForm1::KMA1Click(ui::TObject*) {
  RunMaxCommand([](datafiles::SaveImage& image, int) { datafiles::MaxAllCharacters(image); }, session_.currentCharacter);
}

void TForm1::KRH1Click(ui::TObject*) {
  RunMaxCommand([](datafiles::SaveImage& image, int) { datafiles::RecoverAllHp(image); }, session_.currentCharacter);
}

void TForm1::KMW1Click(ui::TObject*) {
  RunMaxCommand([](datafiles::SaveImage& image, int) { datafiles::MaxWorld(image); }, -1);
}

void TForm1::KL1Click(ui::TObject*) {
  if (!ImageHeld()) return;
  TChangesDialog dialog(Application(), Changes());
  dialog.ShowModal();
}

}  // namespace editor
