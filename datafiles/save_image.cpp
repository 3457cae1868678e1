/*
 * Loads save files into memory whole and writes them back in place. Reading is either split into
 * opening and reading, so that a caller can let go of its old image between the two, or done in
 * one call for look-only access. Both paths end in ReadOpenedSave, which leaves the image empty
 * for sizes outside the save range. HasSaveData then decides whether the bytes are a save, and
 * CharacterName and WriteSaveImage work on an image already checked.
 */
#include "datafiles/save_image.h"

#include <cstring>
#include <utility>

#include "datafiles/byte_order.h"

namespace datafiles {

SaveImage SaveImageFromBytes(std::string_view bytes) {
  SaveImage image;
  image.buffer.assign(bytes.begin(), bytes.end());
  image.bytesRead = static_cast<uint32_t>(bytes.size());
  return image;
}

std::optional<OpenedSave> OpenSaveForReading(const base::PathString& path) {
  std::optional<GameFile> file = GameFile::OpenExisting(path);
  if (!file) return std::nullopt;
  const std::optional<uint64_t> size = file->Size();
  if (!size) return std::nullopt;
  return OpenedSave{std::move(*file), *size};
}

SaveImage ReadOpenedSave(OpenedSave opened) {
  SaveImage image;
  // Too short to hold the fields, or too large to be a save: not read, so refused later.
  if (opened.size >= kMinSaveFileSize && opened.size <= kMaxSaveFileSize) {
    image.buffer.resize(static_cast<size_t>(opened.size));
    const std::optional<size_t> delivered = opened.file.ReadFromStart(image.buffer.data(), image.buffer.size());
    // A short read leaves bytesRead below the buffer size, and a failed read leaves it at 0;
    // either way HasSaveData then refuses the image. The cast loses nothing because the size is at
    // most 4 MiB.
    image.bytesRead = static_cast<uint32_t>(delivered.value_or(0));
  }
  opened.file.Close();
  return image;
}

std::optional<SaveImage> ReadSaveImage(const base::PathString& path) {
  std::optional<GameFile> file = GameFile::OpenExistingForReading(path);
  const std::optional<uint64_t> size = file ? file->Size() : std::nullopt;
  if (!size) return std::nullopt;
  return ReadOpenedSave(OpenedSave{std::move(*file), *size});
}

bool HasSaveData(const SaveImage& image) {
  return image.buffer.size() >= kMinSaveFileSize && image.bytesRead == image.buffer.size() &&
         LoadInt32(image.buffer.data() + kSaveDataMarkerOffset) == -1;
}

std::string CharacterName(const SaveImage& image, int record) {
  if (record < 0 || record >= kCharacterCount) return {};
  const size_t start = kCharacterRecordSize * static_cast<size_t>(record);
  if (image.buffer.size() < start + kCharacterNameSize) return {};
  const char* field = reinterpret_cast<const char*>(image.buffer.data() + start);
  const void* zero = std::memchr(field, 0, kCharacterNameSize);
  // With no zero byte, the name fills all 16 bytes.
  const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - field) : kCharacterNameSize;
  return std::string(field, length);
}

std::optional<GameFile> OpenSaveTarget(const base::PathString& path) {
  return GameFile::OpenExisting(path, GameFile::Writes::WriteThrough);
}

std::optional<FileTime> WriteSaveImage(const SaveImage& image, GameFile target) {
  // This guard keeps the write from reading past the buffer.
  if (image.bytesRead > image.buffer.size()) return std::nullopt;
  if (!target.WriteFromStart(image.buffer.data(), image.bytesRead)) return std::nullopt;
  const std::optional<FileTime> lastWrite = target.LastWriteTime();
  // The handle was passed by value and is released here, before the time is returned.
  target.Close();
  return lastWrite;
}

}  // namespace datafiles
