#pragma once
// The editor's settings in the current user's registry, and the game's INI file read
// through the profile-string call: the Windows SettingsStore.
#include <cstdint>
#include <optional>
#include <string>

#include "base/paths.h"
#include "editor/settings.h"

namespace editor::win32 {

class RegistrySettingsStore : public editor::SettingsStore {
 public:
  // `keyPath` is a sub-key of HKEY_CURRENT_USER; tests pass a scratch key of their own.
  explicit RegistrySettingsStore(std::wstring keyPath = L"Software\\Tarn\\FB_EDIT");

  // nullopt when the key cannot be opened with full access. A "Recent" that is missing, not a
  // REG_MULTI_SZ or longer than kRecentValueMaxBytes gives no files. A "FontSize" that is missing
  // or not exactly four bytes, and a "Folder" that is missing, not a string or longer than
  // kFolderValueMaxBytes Shift-JIS bytes with its zero, come back as nullopt fields.
  std::optional<StoredSettings> Load() override;

  // GetPrivateProfileStringW into a buffer of kGameIniValueMaxBytes characters.
  base::PathString ReadIniString(const char* file, const char* section, const char* key,
                                      const base::PathString& defaultValue) override;

  // False when the key cannot be created or opened (nothing is written then) or when a
  // value cannot be written.
  bool Save(uint32_t fontSize, const base::PathString& folder) override;
  // "Recent" as REG_MULTI_SZ; false when the key cannot be opened or the value written.
  bool SaveRecent(const std::vector<base::PathString>& files) override;

  const std::wstring& keyPath() const { return keyPath_; }

 private:
  std::wstring keyPath_;
};

}  // namespace editor::win32
