/*
 * Sorts a file into absent, read bytes, too large or unreadable, and compares two such results.
 * The path reader checks for anything at the name, without following a link, before it reads, so a
 * dangling link or a folder is Unreadable and never Absent.
 */
#include "datafiles/file_now.h"

#include "datafiles/file_system.h"

namespace datafiles {

const char* FileNow::whyNotReadUtf8() const {
  switch (state) {
    case State::Absent:
    case State::Bytes:
      return "";
    case State::TooLarge:
      return "the file is larger than any game file";
    case State::Unreadable:
      break;
  }
  return "the file is there but cannot be read";
}

FileNow ReadFileNow(const base::PathString& path, uint64_t maxBytes) {
  FileNow now;
  if (!fs::AnythingAt(path)) return now;  // Absent
  if (std::optional<std::string> bytes = fs::ReadWholeFileBounded(path, maxBytes)) {
    now.state = FileNow::State::Bytes;
    now.bytes = std::move(*bytes);
    return now;
  }
  const std::optional<fs::FileStamp> stamp = fs::StampOf(path);
  // A failed read counts as TooLarge only when a regular file's stamp shows it is over the limit.
  // For example, a 5 MiB save under the 4 MiB default is TooLarge, while a folder is Unreadable.
  now.state = stamp && stamp->size > maxBytes ? FileNow::State::TooLarge : FileNow::State::Unreadable;
  return now;
}

FileNow ReadFileNow(GameFile& file, uint64_t maxBytes) {
  FileNow now;
  const std::optional<uint64_t> size = file.Size();
  if (size && *size > maxBytes) {
    now.state = FileNow::State::TooLarge;
    return now;
  }
  if (std::optional<std::string> bytes = file.ReadAll(maxBytes)) {
    now.state = FileNow::State::Bytes;
    now.bytes = std::move(*bytes);
    return now;
  }
  now.state = FileNow::State::Unreadable;
  return now;
}

bool SameFileNow(const FileNow& a, const FileNow& b) {
  if (a.absent() || b.absent()) return a.absent() && b.absent();
  return a.readable() && b.readable() && a.bytes == b.bytes;
}

}  // namespace datafiles
