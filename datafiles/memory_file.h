#pragma once
// Rewriting Memory.dat on disk with the gallery flags set to one value. In two halves, so
// that the editor can take the folder from the path once the file has been opened.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "datafiles/file_access.h"
#include "base/paths.h"

namespace datafiles {

// Memory.dat is small; nothing larger than this is read into memory.
constexpr uint64_t kMaxMemoryFileSize = 4 * 1024 * 1024;

struct OpenedMemoryFile {
  GameFile file;
  uint64_t size = 0;
  base::PathString path;  // as opened
};
// An existing file opened for reading and writing (shared), and its size. nullopt: the
// file cannot be opened or its size cannot be had ("ファイルが開けません").
std::optional<OpenedMemoryFile> OpenMemoryFile(const base::PathString& path);

enum class CgRewriteResult {
  rewritten,      // "書き換えました"
  notMemoryFile,  // shorter than 1234 bytes (or absurdly large): nothing written
  saveFile,       // a save: it carries the save marker; nothing written
  slotList,       // a slot list (PlayList.dat, by its name or its first line); nothing written
  readFailed,     // the read failed or was short: nothing written
  writeFailed,    // the write failed or was short
  declined,       // `beforeWrite` said no: nothing written
  unchanged,      // the flags were already so, and `writeWhenUnchanged` was false: nothing written
};
// Reads the whole file, applies the flags, writes the same number of bytes back from
// offset 0 (never truncating), and closes the file. `beforeWrite`, when given, runs once
// the file has been read and just before it is written (to keep a copy of it first); when
// it returns false nothing is written. The window writes a file whose flags are already so
// (its message says 書き換えました either way); fbedit does not.
CgRewriteResult RewriteOpenedMemoryFile(OpenedMemoryFile opened, uint8_t flag,
                                        const std::function<bool()>& beforeWrite = nullptr,
                                        bool writeWhenUnchanged = true);

// The program's message for a result (Shift-JIS).
const std::string& MessageFor(CgRewriteResult result);
// The same, naming the file where the result is about what the file is:
// "「Data001.dat」はセーブファイルです。..."
std::string MessageFor(CgRewriteResult result, const base::PathString& path);

}  // namespace datafiles
