// The 編集 menu's 別のセーブからキャラクターを持ってくる: the dialog over the held save, and
// the copy as one step of the undo history (writing nothing: 上書き保存 writes it as any edit).
#include <utility>
#include <vector>

#include "datafiles/character_copy.h"
#include "datafiles/edit_rules.h"
#include "editor/form/character_copy_dialog.h"
#include "editor/form/ufb_edit.h"

namespace editor {

datafiles::SaveImage TForm1::ImageAfterCopy(const datafiles::SaveImage& source, int from, int to) const {
  const std::vector<uint8_t> now = ImageAsSaveAsWouldWriteIt();
  datafiles::SaveImage image{now, uint32_t(now.size())};
  if (from < 0)
    datafiles::CopyAllCharacters(source, image);
  else
    datafiles::CopyCharacter(source, from, image, to);
  // The character shown afterwards is held as its boxes show it.
  datafiles::BringIntoRange(image, from < 0 ? session_.currentCharacter : to);
  return image;
}

void TForm1::CopyCharacters(const datafiles::SaveImage& source, int from, int to) {
  if (!ImageHeld()) return;
  StoreControlsIntoImage();
  if (from < 0)
    datafiles::CopyAllCharacters(source, *image_);
  else
    datafiles::CopyCharacter(source, from, *image_, to);
  // The target is shown (all ten: the character shown stays).
  const int shown = from < 0 ? session_.currentCharacter : to;
  ShowFromImage(shown);
  RecordStep(shown, -1, false);
}

void TForm1::KB1Click(ui::TObject*) {
  if (!ImageHeld()) return;
  CharacterCopyHost host;
  host.heldFile = heldFile_;
  host.holds = [this](const base::PathString& path) { return NamesHeldFile(path); };
  const std::vector<uint8_t> held = ImageAsSaveAsWouldWriteIt();
  host.held = datafiles::SaveImage{held, uint32_t(held.size())};
  host.shownCharacter = session_.currentCharacter;
  host.preview = [this](const datafiles::SaveImage& source, int from, int to) {
    return ImageAfterCopy(source, from, to);
  };
  host.copy = [this](const datafiles::SaveImage& source, int from, int to) { CopyCharacters(source, from, to); };
  TCharacterCopyDialog dialog(Application(), session_.currentFolder, std::move(host));
  dialog.ShowModal();
}

}  // namespace editor
