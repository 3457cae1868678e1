/*
 * Opens a game file, checks by its size whether it may be a memory file, reads it whole, sets its
 * CG flag bytes with ApplyCgFlags and writes it back from the start. OpenMemoryFile comes first:
 * it keeps the open handle and the size it measured, and RewriteOpenedMemoryFile takes both over
 * and closes the file on every way out. A file of the right size is still turned away when it
 * looks like a save or a slot list. MessageFor turns each result into the text shown, naming the
 * file for those two cases.
 */
#include "datafiles/memory_file.h"

#include <utility>
#include <vector>

#include "base/text_encoding.h"
#include "datafiles/byte_order.h"
#include "datafiles/cg_flags.h"
#include "datafiles/messages.h"
#include "datafiles/save_image.h"

namespace datafiles {

// Gives nullopt when the file cannot be opened or its size cannot be read; otherwise the handle
// stays open inside the result.
std::optional<OpenedMemoryFile> OpenMemoryFile(const base::PathString& path) {
  std::optional<GameFile> file = GameFile::OpenExisting(path);
  if (!file) return std::nullopt;
  const std::optional<uint64_t> size = file->Size();
  if (!size) return std::nullopt;  // the file closes here
  return OpenedMemoryFile{std::move(*file), *size, path};
}

namespace {

// Only the file name is compared, with ASCII A-Z folded to lower case, so "PlayList.DAT" matches;
// any other character must match exactly.
bool IsSlotListName(const base::PathString& path) {
  const std::optional<base::SplitPath> parts = base::SplitAtLastSeparator(path);
  const base::PathString& name = parts ? parts->fileName : path;
  const base::PathString wanted = base::PathFromAscii("playlist.dat");
  if (name.size() != wanted.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const base::PathChar c = name[i] >= 'A' && name[i] <= 'Z' ? base::PathChar(name[i] - 'A' + 'a') : name[i];
    if (c != wanted[i]) return false;
  }
  return true;
}

// What a file of the gallery's size may be instead: a save (its marker at 1016 is set) or a
// slot list (by its name, or a first line "Data001 : ..." as the game writes them).
CgRewriteResult WhatItIs(const std::vector<uint8_t>& image, const base::PathString& path) {
  if (image.size() >= kMinSaveFileSize && LoadInt32(image.data() + kSaveDataMarkerOffset) == -1)
    return CgRewriteResult::saveFile;
  // "Data001" fills bytes 0 to 6, so " : " must sit at bytes 7 to 9, and more than 10 bytes are
  // needed.
  const bool slotLine = image.size() > 10 && image[7] == ' ' && image[8] == ':' && image[9] == ' ';
  if (slotLine || IsSlotListName(path)) return CgRewriteResult::slotList;
  return CgRewriteResult::rewritten;
}

}  // namespace

CgRewriteResult RewriteOpenedMemoryFile(OpenedMemoryFile opened, uint8_t flag,
                                        const std::function<bool()>& beforeWrite, bool writeWhenUnchanged) {
  GameFile file = std::move(opened.file);
  // Outside the size range nothing is read.
  if (opened.size < kMinMemoryFileSize || opened.size > kMaxMemoryFileSize) {
    file.Close();
    return CgRewriteResult::notMemoryFile;
  }

  std::vector<uint8_t> image(static_cast<size_t>(opened.size));
  const std::optional<size_t> read = file.ReadFromStart(image.data(), image.size());
  // A short read counts as failure, so only a whole image is ever flagged.
  if (!read || *read != image.size()) {
    file.Close();
    return CgRewriteResult::readFailed;
  }

  if (const CgRewriteResult other = WhatItIs(image, opened.path); other != CgRewriteResult::rewritten) {
    file.Close();
    return other;
  }

  // The size check above keeps every flag byte inside the image.
  std::vector<uint8_t> flagged = image;
  ApplyCgFlags(flagged, flag);
  // When the flags were already set and writeWhenUnchanged is false, nothing is written.
  if (!writeWhenUnchanged && flagged == image) {
    file.Close();
    return CgRewriteResult::unchanged;
  }
  image = std::move(flagged);

  // The callback runs only once a write would follow; returning false leaves the file untouched.
  if (beforeWrite && !beforeWrite()) {
    file.Close();
    return CgRewriteResult::declined;
  }
  // Writes the count that was read, which the check above made the whole size.
  const bool written = file.WriteFromStart(image.data(), *read);
  file.Close();
  return written ? CgRewriteResult::rewritten : CgRewriteResult::writeFailed;
}

const std::string& MessageFor(CgRewriteResult result) {
  switch (result) {
    case CgRewriteResult::rewritten:
    case CgRewriteResult::unchanged:  // its caller says that nothing was written
      return messages::Rewritten();
    case CgRewriteResult::notMemoryFile:
      return messages::NotMemoryFile();
    case CgRewriteResult::saveFile:
      return messages::SaveNotMemoryFile();
    case CgRewriteResult::slotList:
      return messages::SlotListNotMemoryFile();
    case CgRewriteResult::readFailed:
      return messages::CannotReadFile();
    case CgRewriteResult::writeFailed:
    case CgRewriteResult::declined:  // the one who declined says why
      break;
  }
  return messages::CannotWriteFile();
}

std::string MessageFor(CgRewriteResult result, const base::PathString& path) {
  // For a save or slot list, the file name in 「」 is put before the message, all in Shift JIS.
  if (result != CgRewriteResult::saveFile && result != CgRewriteResult::slotList) return MessageFor(result);
  const std::optional<base::SplitPath> parts = base::SplitAtLastSeparator(path);
  return base::SjisFromUtf8("「") + base::SjisFromPath(parts ? parts->fileName : path) + base::SjisFromUtf8("」は") +
         MessageFor(result);
}

}  // namespace datafiles
