// Open and Save As: a save file into the window, and the window's values back over an
// existing save file, followed by that slot's line in PlayList.dat.
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "base/paths.h"
#include "datafiles/messages.h"
#include "datafiles/save_image.h"
#include "datafiles/slot_list.h"
#include "base/text_encoding.h"
#include "datafiles/world_block.h"
#include "editor/form/slot_dialog.h"
#include "editor/form/ufb_edit.h"
#include "editor/form/write_report.h"

namespace editor {

void TForm1::ShowError(const std::string& text) {
  Application().MessageBox(text, datafiles::messages::ErrorTitle(), ui::kMbIconExclamation);
}

void TForm1::HoldImage(std::unique_ptr<datafiles::SaveImage> image) {
  image_ = std::move(image);
  characterShown_.fill(false);
  session_.dataLoaded = true;
  KS1.SetEnabled(true);
  KV1.SetEnabled(true);
  KRD1.SetEnabled(true);
  UpdateEditMenu();
  FollowTimer.SetEnabled(true);
}

void TForm1::ReleaseImage() {
  table_.Clear();
  image_.reset();
  session_.dataLoaded = false;
  KS1.SetEnabled(false);
  KV1.SetEnabled(false);
  KRD1.SetEnabled(false);
  heldFile_.clear();
  heldRef_.reset();
  heldFileBytes_.clear();
  savedImage_.clear();
  ShowOverwriteTarget(KV1, heldFile_);
  ClearHistory();  // also disables the 編集 menu
  FollowTimer.SetEnabled(false);
  following_ = Following{};  // the next save held is followed from its own bytes
}

void TForm1::TakeFolderAndName(const base::PathString& path) {
  if (std::optional<base::SplitPath> parts = base::SplitAtLastSeparator(path)) {
    session_.currentFolder = std::move(parts->folder);
    session_.saveFileName = std::move(parts->fileName);
  }
}

void TForm1::KO1Click(ui::TObject*) {
  if (!ConfirmDiscardChanges()) return;
  OpenDialog.SetInitialDir(session_.currentFolder);
  if (!OpenDialog.Execute()) return;
  OpenChosenFile(OpenDialog.FileName());
}

void TForm1::KSL1Click(ui::TObject*) {
  SlotDialogHost host;
  host.heldFile = [this] { return ImageHeld() ? heldFile_ : base::PathString(); };
  host.holds = [this](const base::PathString& path) { return ImageHeld() && NamesHeldFile(path); };
  host.open = [this](const base::PathString& path) {
    if (!ConfirmDiscardChanges()) return false;
    OpenChosenFile(path);
    return ImageHeld() && heldFile_ == base::AbsolutePath(path);
  };
  host.saveTo = [this](const base::PathString& path) {
    return ImageHeld() && SaveTo(path, datafiles::RestoreAction::SaveAs);
  };
  host.folderChosen = [this](const base::PathString& folder) { session_.currentFolder = folder; };
  TSlotDialog dialog(Application(), session_.currentFolder, std::move(host));
  dialog.ShowModal();
}

void TForm1::FormOpenFile(ui::TObject*, const base::PathString& Path) {
  if (!ConfirmDiscardChanges()) return;
  OpenChosenFile(Path);
}

void TForm1::OpenChosenFile(const base::PathString& chosen) {
  // Every path the window keeps names its file from any current folder: the slot list is
  // found beside it, and a restore point can put it back.
  const base::PathString path = base::AbsolutePath(chosen);
  // Everything Open puts into the controls is the program's, no change of the person's.
  const DepthScope programChange(programDepth_);
  std::optional<datafiles::OpenedSave> opened = datafiles::OpenSaveForReading(path);
  if (!opened) {
    // Everything stays as it was, a held image included.
    ShowError(datafiles::messages::CannotOpenFile());
    return;
  }
  // From here on the old image is gone, whatever the new file turns out to be.
  if (ImageHeld()) ReleaseImage();
  TakeFolderAndName(path);
  std::optional<datafiles::FileRef> ref = datafiles::RefOf(opened->file, path);
  auto image = std::make_unique<datafiles::SaveImage>(datafiles::ReadOpenedSave(std::move(*opened)));

  if (!datafiles::HasSaveData(*image)) {
    // The window keeps what it shows, but no image is held (the old one went above): the
    // character buttons do nothing and Save As is unavailable until an Open succeeds.
    ShowError(datafiles::messages::NotSaveData());
    return;
  }
  TakeImage(path, std::move(image), std::move(ref));
}

void TForm1::TakeImage(const base::PathString& path, std::unique_ptr<datafiles::SaveImage> image,
                       std::optional<datafiles::FileRef> ref) {
  HoldImage(std::move(image));

  for (int k = 1; k <= 10; ++k) SpeedButton(k).SetCaption(datafiles::CharacterName(*image_, k - 1));
  NameCharacterButtons();
  BuildCharacterFieldTable();

  // The first selection shows character 0 without storing the controls, which still hold
  // the previous file's character or nothing, into the new image.
  session_.firstSelectDone = false;
  SpeedButton1Click(&SpeedButton1);
  SpeedButton1.SetDown(true);
  session_.firstSelectDone = true;

  FillWorldControls();
  SetCaption(base::SjisFromUtf8("ふゆ・ｂａｒｄ ｴﾃﾞｨﾀ ") + base::SjisFromPath(path));
  // What the guard compares with later: the bytes this Open read, the whole file.
  RememberFileState(path, std::string(image_->buffer.begin(), image_->buffer.begin() + image_->bytesRead),
                    std::move(ref));
  // Open starts a new history.
  ClearHistory();
  TakeCheckpoint();
}

// Each box's text before its spin's position.
void TForm1::FillWorldControls() {
  const datafiles::WorldBlock w = datafiles::ReadWorldBlock(*image_);
  ShowInPair(10, datafiles::ShownYear(w.year));
  ShowInPair(11, w.month);
  ShowInPair(12, w.day);
  MaskEdit13.SetText(std::to_string(w.funds));
  MaskEdit14.SetText(std::to_string(w.population));
  ShowInPair(15, w.land);
  ShowInPair(16, w.development);
  ShowInPair(17, w.commerce);
  ShowInPair(18, w.military);
  ShowInPair(19, w.magic);
  ShowInPair(20, w.support);
  ShowInPair(21, w.publicOrder);
}

// The spins are read, not the boxes beside them; funds and population have no spin and
// are taken from their text, which their change rule keeps a plain number.
void TForm1::StoreWorldControls() { StoreWorldControlsInto(*image_); }

void TForm1::StoreWorldControlsInto(datafiles::SaveImage& image) const {
  const auto low8 = [](int position) { return static_cast<uint8_t>(position & 0xFF); };
  datafiles::WorldBlock w;
  w.year = datafiles::StoredYear(UpDown10.Position());
  w.month = low8(UpDown11.Position());
  w.day = low8(UpDown12.Position());
  w.funds = ParseClamped(MaskEdit13.Text(), 0, std::numeric_limits<int32_t>::max());
  w.population = ParseClamped(MaskEdit14.Text(), 0, std::numeric_limits<int32_t>::max());
  w.land = low8(UpDown15.Position());
  w.development = low8(UpDown16.Position());
  w.commerce = low8(UpDown17.Position());
  w.military = low8(UpDown18.Position());
  w.magic = low8(UpDown19.Position());
  w.support = low8(UpDown20.Position());
  w.publicOrder = low8(UpDown21.Position());
  datafiles::WriteWorldBlock(image, w);
}

void TForm1::KS1Click(ui::TObject*) {
  if (!ImageHeld()) return;  // not reachable otherwise: KS1 is enabled only then
  SaveDialog.SetInitialDir(session_.currentFolder);
  SaveDialog.SetFileName(session_.saveFileName);
  if (!SaveDialog.Execute()) return;
  SaveTo(SaveDialog.FileName(), datafiles::RestoreAction::SaveAs);
}

}  // namespace editor
