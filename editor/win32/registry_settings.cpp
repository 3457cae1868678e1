#include "editor/win32/registry_settings.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "base/text_encoding.h"

namespace editor::win32 {
namespace {

std::wstring WideFromAscii(const char* ascii) {
  std::wstring wide;
  for (; *ascii != '\0'; ++ascii) wide.push_back(static_cast<wchar_t>(*ascii));
  return wide;
}

// Closes the key on every way out of a function.
class KeyHolder {
 public:
  KeyHolder() = default;
  ~KeyHolder() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  KeyHolder(const KeyHolder&) = delete;
  KeyHolder& operator=(const KeyHolder&) = delete;
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// "FontSize" as a 4-byte number, whatever its type; any other size counts as unreadable.
std::optional<uint32_t> ReadFontSize(HKEY key) {
  const std::wstring name = WideFromAscii(kFontSizeValue);
  DWORD number = 0;
  DWORD size = sizeof number;
  if (RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&number),
                       &size) != ERROR_SUCCESS ||
      size != sizeof number)
    return std::nullopt;
  return number;
}

// "Folder" as a string of at most kFolderValueMaxBytes Shift-JIS bytes with its zero. A
// longer text needs at least as many UTF-16 characters, so a buffer of that many characters
// holds every value that can pass; a value that does not fit is too long already.
std::optional<base::PathString> ReadFolder(HKEY key) {
  const std::wstring name = WideFromAscii(kFolderValue);
  wchar_t buffer[kFolderValueMaxBytes] = {};
  DWORD type = 0;
  DWORD size = sizeof buffer;
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                       &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  // The value may be stored without its terminating zero (or with an odd byte count): take
  // whole characters within what was read, up to the first zero.
  const size_t read = std::min<size_t>(size / sizeof(wchar_t), kFolderValueMaxBytes);
  size_t length = 0;
  while (length < read && buffer[length] != L'\0') ++length;
  std::wstring folder(buffer, length);
  if (base::SjisFromWide(folder).size() + 1 > kFolderValueMaxBytes) return std::nullopt;
  return folder;
}

// "Recent": the strings of a REG_MULTI_SZ, read within what the call delivered whether or not
// the value ends as it should, at most kRecentFilesKept of them.
std::vector<base::PathString> ReadRecent(HKEY key) {
  const std::wstring name = WideFromAscii(kRecentValue);
  std::vector<wchar_t> buffer(kRecentValueMaxBytes / sizeof(wchar_t));
  DWORD type = 0;
  DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
          ERROR_SUCCESS ||
      type != REG_MULTI_SZ)
    return {};
  const size_t units = std::min<size_t>(size / sizeof(wchar_t), buffer.size());
  std::vector<base::PathString> files;
  size_t start = 0;
  while (start < units && files.size() < kRecentFilesKept) {
    size_t end = start;
    while (end < units && buffer[end] != L'\0') ++end;
    if (end == start) break;  // the empty string that ends the list
    files.emplace_back(buffer.data() + start, end - start);
    start = end + 1;
  }
  return files;
}

}  // namespace

RegistrySettingsStore::RegistrySettingsStore(std::wstring keyPath) : keyPath_(std::move(keyPath)) {}

std::optional<StoredSettings> RegistrySettingsStore::Load() {
  KeyHolder key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath_.c_str(), 0, KEY_ALL_ACCESS, key.out()) !=
      ERROR_SUCCESS)
    return std::nullopt;
  StoredSettings stored;
  stored.fontSize = ReadFontSize(key.get());
  stored.folder = ReadFolder(key.get());
  stored.recent = ReadRecent(key.get());
  return stored;
}

base::PathString RegistrySettingsStore::ReadIniString(
    const char* file, const char* section, const char* key,
    const base::PathString& defaultValue) {
  wchar_t buffer[kGameIniValueMaxBytes] = {};
  const DWORD length = GetPrivateProfileStringW(
      WideFromAscii(section).c_str(), WideFromAscii(key).c_str(), defaultValue.c_str(), buffer,
      static_cast<DWORD>(kGameIniValueMaxBytes), WideFromAscii(file).c_str());
  return std::wstring(buffer, std::min<size_t>(length, kGameIniValueMaxBytes - 1));
}

bool RegistrySettingsStore::Save(uint32_t fontSize, const base::PathString& folder) {
  KeyHolder key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, key.out(), nullptr) != ERROR_SUCCESS)
    return false;
  const DWORD number = fontSize;
  const bool fontSizeWritten =
      RegSetValueExW(key.get(), WideFromAscii(kFontSizeValue).c_str(), 0, REG_DWORD,
                     reinterpret_cast<const BYTE*>(&number), sizeof number) == ERROR_SUCCESS;
  // The text and one terminating zero; an empty folder is the zero alone.
  const bool folderWritten =
      RegSetValueExW(key.get(), WideFromAscii(kFolderValue).c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(folder.c_str()),
                     static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  return fontSizeWritten && folderWritten;
}

bool RegistrySettingsStore::SaveRecent(const std::vector<base::PathString>& files) {
  KeyHolder key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath_.c_str(), 0, KEY_SET_VALUE, key.out()) != ERROR_SUCCESS)
    return false;
  // Each path with its zero, then the empty string that ends the list.
  std::wstring value;
  for (size_t i = 0; i < files.size() && i < kRecentFilesKept; ++i) {
    if (files[i].empty()) continue;
    value += files[i];
    value.push_back(L'\0');
  }
  value.push_back(L'\0');
  if (value.size() == 1) value.push_back(L'\0');  // an empty list: two zeros
  return RegSetValueExW(key.get(), WideFromAscii(kRecentValue).c_str(), 0, REG_MULTI_SZ,
                        reinterpret_cast<const BYTE*>(value.data()),
                        static_cast<DWORD>(value.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
}

}  // namespace editor::win32
