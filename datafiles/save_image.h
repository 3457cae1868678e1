#pragma once
// A save file (Data*.dat) held whole as bytes. Only a handful of fields at fixed offsets are
// read or written; every other byte passes through unchanged.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/file_access.h"
#include "datafiles/file_time.h"
#include "base/paths.h"

namespace datafiles {

constexpr int kCharacterCount = 10;
constexpr size_t kCharacterRecordSize = 136;   // record k starts at 136 * k
constexpr size_t kCharacterNameSize = 16;
constexpr size_t kSaveDataMarkerOffset = 1016;  // inside record 7
constexpr size_t kMinSaveFileSize = 1452;       // the end of the world block
// Saves are a few KiB; anything this large is not one and is not read into memory.
constexpr uint64_t kMaxSaveFileSize = 4 * 1024 * 1024;

struct SaveImage {
  std::vector<uint8_t> buffer;  // as many bytes as the file had when opened
  uint32_t bytesRead = 0;       // what the read delivered; the length written back
};

// Reading happens in two halves, because Open releases the previous image between them.
// An image of bytes already read (a kept copy, a first read): all of them count as delivered.
SaveImage SaveImageFromBytes(std::string_view bytes);

// First half: an existing file opened for reading and writing (shared), and its size.
struct OpenedSave {
  GameFile file;
  uint64_t size = 0;
};
// nullopt: the file cannot be opened, or its size cannot be had.
std::optional<OpenedSave> OpenSaveForReading(const base::PathString& path);
// Second half: reads the whole file and closes it. A file smaller than kMinSaveFileSize or
// larger than kMaxSaveFileSize is not read at all (the image stays empty), so that
// HasSaveData refuses it.
SaveImage ReadOpenedSave(OpenedSave opened);
// Both halves at once, for looking only: the file is opened for reading alone, so a
// read-only save is read too.
std::optional<SaveImage> ReadSaveImage(const base::PathString& path);

// True for a save file with data: the read delivered the whole file, the file holds at
// least kMinSaveFileSize bytes, and the marker at 1016 is 0xFFFFFFFF.
bool HasSaveData(const SaveImage& image);

// The name of record `record` (0-9), Shift-JIS: up to 16 bytes, ending at the first zero
// byte. Requires HasSaveData.
std::string CharacterName(const SaveImage& image, int record);

// The target of a save: an existing file only, opened for reading and writing (shared)
// with writes going through to the medium. nullopt when it cannot be opened.
std::optional<GameFile> OpenSaveTarget(const base::PathString& path);

// Writes bytesRead bytes of the image over the start of the target (never truncating it),
// reads the target's last-write time, and closes it. nullopt when the write failed or was
// short, or the time could not be read: the caller must then report the failure.
std::optional<FileTime> WriteSaveImage(const SaveImage& image, GameFile target);

}  // namespace datafiles
