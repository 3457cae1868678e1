#include "editor/win32/registry_settings.h"

namespace editor::win32 {

RegistrySettingsStore::RegistrySettingsStore(std::wstring keyPath) : keyPath_(std::move(keyPath)) {}

std::optional<StoredSettings> RegistrySettingsStore::Load() { return std::nullopt; }

datafiles::PathString RegistrySettingsStore::ReadIniString(const char*, const char*, const char*,
                                                           const datafiles::PathString& defaultValue) {
  return defaultValue;
}

bool RegistrySettingsStore::Save(uint32_t, const datafiles::PathString&) { return false; }

}  // namespace editor::win32
