// The game files through the Win32 file functions (wide-character paths).
#include <windows.h>

#include <algorithm>
#include <string>

#include "base/paths.h"
#include "datafiles/file_access.h"
#include "datafiles/file_time_win32.h"

namespace datafiles {
namespace {

// ReadFile and WriteFile take 32-bit counts; larger transfers go in pieces of this size.
constexpr size_t kMaxTransfer = 1u << 30;

// Every open that does not write-guard the file lets others read, write, delete and rename it
// meanwhile: the game saves by writing in place, by renaming a new file over the save or by
// deleting and creating it, and none of that may fail because the window is looking.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE OpenDiskFile(const base::PathString& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  HANDLE h = CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return h;
  if (GetFileType(h) != FILE_TYPE_DISK) {  // a device, a pipe or a console is no game file
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

bool SeekToStart(HANDLE h) {
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  return SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) != 0;
}

// ReadFile from the current position until `count` bytes or the end of the file.
std::optional<size_t> ReadUpTo(HANDLE h, uint8_t* data, size_t count) {
  size_t done = 0;
  while (done < count) {
    const DWORD want = static_cast<DWORD>(std::min(count - done, kMaxTransfer));
    DWORD got = 0;
    if (!ReadFile(h, data + done, want, &got, nullptr)) return std::nullopt;
    if (got == 0) break;
    done += got;
  }
  return done;
}

bool WriteAll(HANDLE h, const uint8_t* data, size_t count) {
  size_t done = 0;
  while (done < count) {
    const DWORD want = static_cast<DWORD>(std::min(count - done, kMaxTransfer));
    DWORD written = 0;
    if (!WriteFile(h, data + done, want, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

}  // namespace

GameFile::Handle GameFile::InvalidHandle() { return INVALID_HANDLE_VALUE; }

std::optional<GameFile> GameFile::OpenExisting(const base::PathString& path, Writes writes) {
  const DWORD flags = writes == Writes::WriteThrough ? FILE_FLAG_WRITE_THROUGH : FILE_ATTRIBUTE_NORMAL;
  HANDLE h = OpenDiskFile(path, GENERIC_READ | GENERIC_WRITE, kShareAll, OPEN_EXISTING, flags);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  return GameFile(h);
}

std::optional<GameFile> GameFile::OpenExistingForReading(const base::PathString& path) {
  // Looking only: the game may write, rename or delete the file meanwhile.
  HANDLE h = OpenDiskFile(path, GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  return GameFile(h);
}

std::optional<GameFile> GameFile::OpenHeldTarget(const base::PathString& path, Writes writes) {
  // Others may read, not write or delete, while the file is held.
  const DWORD flags = writes == Writes::WriteThrough ? FILE_FLAG_WRITE_THROUGH : FILE_ATTRIBUTE_NORMAL;
  HANDLE h = OpenDiskFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, flags);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  return GameFile(h);
}

std::optional<GameFile> GameFile::CreateHeldTarget(const base::PathString& path) {
  HANDLE h = OpenDiskFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW, FILE_FLAG_WRITE_THROUGH);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  return GameFile(h);
}

bool GameFile::SetSize(uint64_t size) {
  if (handle_ == InvalidHandle()) return false;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(size);
  return SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) != 0 && SetEndOfFile(handle_) != 0;
}

bool IsReadOnlyFile(const base::PathString& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

std::optional<std::string> GameFile::ReadAll(uint64_t maxBytes) {
  if (handle_ == InvalidHandle() || !SeekToStart(handle_)) return std::nullopt;
  std::string bytes;
  char chunk[65536];
  for (;;) {
    const std::optional<size_t> n = ReadUpTo(handle_, reinterpret_cast<uint8_t*>(chunk), sizeof chunk);
    if (!n || bytes.size() + *n > maxBytes) return std::nullopt;
    bytes.append(chunk, *n);
    if (*n < sizeof chunk) return bytes;
  }
}

bool GameFile::Sync() { return handle_ != InvalidHandle() && FlushFileBuffers(handle_) != 0; }

namespace {
std::optional<GameFile::Identity> IdentityOfHandle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return std::nullopt;
  return GameFile::Identity{info.dwVolumeSerialNumber,
                            static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}
}  // namespace

std::optional<GameFile::Identity> GameFile::FileIdentity() const {
  if (handle_ == InvalidHandle()) return std::nullopt;
  return IdentityOfHandle(handle_);
}

std::optional<GameFile::Identity> FileIdentityOf(const base::PathString& path) {
  HANDLE h = CreateFileW(path.c_str(), 0, kShareAll, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<GameFile::Identity> identity = IdentityOfHandle(h);
  CloseHandle(h);
  return identity;
}

FlushResult FlushNamedFile(const base::PathString& path, const GameFile::Identity& identity) {
  // FlushFileBuffers needs write access. Sharing everything, this handle stops no write of the
  // game's; it is opened once the held handle is closed, since that one shares no writing. A
  // program writing the file this moment without sharing is waited for a little.
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 50; ++attempt) {
    h = OpenDiskFile(path, GENERIC_WRITE, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) break;
    Sleep(10);
  }
  if (h == INVALID_HANDLE_VALUE) return FileIdentityOf(path) ? FlushResult::Failed : FlushResult::NotThatFile;
  FlushResult result = FlushResult::NotThatFile;
  if (IdentityOfHandle(h) == identity) result = FlushFileBuffers(h) ? FlushResult::Flushed : FlushResult::Failed;
  CloseHandle(h);
  return result;
}

namespace {

// The final path of an open file through GetFinalPathNameByHandleW; nullopt when the file
// system cannot say.
std::optional<std::wstring> FinalPathOfHandle(HANDLE h) {
  std::wstring final(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
  if (n >= final.size()) {
    final.assign(n + 1, L'\0');
    n = GetFinalPathNameByHandleW(h, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
  }
  if (n == 0 || n >= final.size()) return std::nullopt;
  final.resize(n);
  // "\\?\C:\..." and "\\?\UNC\server\..." back to the paths people write, where such a path
  // reaches the file: one longer than MAX_PATH keeps its prefix, which lets the calls made
  // with it reach the file without the system's long-path setting.
  if (final.compare(0, 8, L"\\\\?\\UNC\\") == 0 && final.size() - 6 < MAX_PATH) return L"\\" + final.substr(7);
  if (final.compare(0, 4, L"\\\\?\\") == 0 && final.size() - 4 < MAX_PATH) return final.substr(4);
  return final;
}

}  // namespace

std::optional<base::PathString> FinalPathOf(const base::PathString& path) {
  HANDLE h = CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::wstring> final = FinalPathOfHandle(h);
  CloseHandle(h);
  return final;
}

base::PathString GameFile::FinalPath(const base::PathString& given) const {
  if (handle_ == InvalidHandle()) return given;
  return FinalPathOfHandle(handle_).value_or(given);
}

std::optional<uint64_t> GameFile::Size() const {
  LARGE_INTEGER size;
  if (handle_ == InvalidHandle() || !GetFileSizeEx(handle_, &size) || size.QuadPart < 0)
    return std::nullopt;
  return static_cast<uint64_t>(size.QuadPart);
}

std::optional<size_t> GameFile::ReadFromStart(uint8_t* data, size_t count) {
  if (handle_ == InvalidHandle() || !SeekToStart(handle_)) return std::nullopt;
  return ReadUpTo(handle_, data, count);
}

bool GameFile::WriteFromStart(const uint8_t* data, size_t count) {
  if (handle_ == InvalidHandle() || !SeekToStart(handle_)) return false;
  return WriteAll(handle_, data, count);
}

std::optional<FileTime> GameFile::LastWriteTime() const {
  FILETIME lastWrite;
  if (handle_ == InvalidHandle() || !GetFileTime(handle_, nullptr, nullptr, &lastWrite))
    return std::nullopt;
  return TimeOf(lastWrite);
}

void GameFile::Close() {
  if (handle_ != InvalidHandle()) CloseHandle(handle_);
  handle_ = InvalidHandle();
}

std::optional<std::string> ReadWholeFileUnshared(const base::PathString& path) {
  HANDLE h = OpenDiskFile(path, GENERIC_READ, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  // Read to the end of the file; its size is only where the buffer starts.
  LARGE_INTEGER size;
  std::string bytes;
  if (GetFileSizeEx(h, &size) && size.QuadPart > 0 && static_cast<uint64_t>(size.QuadPart) < kMaxTransfer)
    bytes.reserve(static_cast<size_t>(size.QuadPart));
  constexpr size_t kChunk = 65536;
  for (;;) {
    const size_t used = bytes.size();
    bytes.resize(used + kChunk);
    const std::optional<size_t> n = ReadUpTo(h, reinterpret_cast<uint8_t*>(&bytes[used]), kChunk);
    if (!n) {
      CloseHandle(h);
      return std::nullopt;
    }
    bytes.resize(used + *n);
    if (*n < kChunk) break;
  }
  CloseHandle(h);
  return bytes;
}

}  // namespace datafiles
