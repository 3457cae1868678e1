#pragma once
// What the editor keeps from one run to the next: the window size mode ("FontSize") and the
// folder the file dialogs open in ("Folder"), under the current user's key
// "Software\Tarn\FB_EDIT"; and, on a first run, the game's install folder ("HDPath" in
// section "Work" of the game's INI file "fuyubard_.ini").
//
// The form talks to a SettingsStore only. The Windows program keeps the values in the
// registry and reads the INI file with the profile-string call; tests keep them in memory.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/paths.h"

namespace editor {

// Where the Windows program keeps the values, and their names.
inline constexpr char kSettingsKey[] = "Software\\Tarn\\FB_EDIT";
inline constexpr char kFontSizeValue[] = "FontSize";  // REG_DWORD
inline constexpr char kFolderValue[] = "Folder";      // REG_SZ
inline constexpr char kRecentValue[] = "Recent";      // REG_MULTI_SZ, newest first
// "Folder" is read into a buffer of this many bytes, the terminating zero included; a
// longer value counts as unreadable.
constexpr size_t kFolderValueMaxBytes = 255;

// The saves opened or saved last, newest first, as the file menu lists them.
constexpr size_t kRecentFilesKept = 8;
// "Recent" is read into a buffer of this many bytes; a longer value counts as unreadable.
constexpr size_t kRecentValueMaxBytes = 65536;

// "FontSize": 1 is Small Font mode; any other number is Large Font mode. The program writes
// only these two.
constexpr uint32_t kFontSizeSmall = 1;
constexpr uint32_t kFontSizeLarge = 0;

// The game's INI file, named without a folder (Windows looks in the Windows folder), and the
// key read on a first run.
inline constexpr char kGameIniFile[] = "fuyubard_.ini";
inline constexpr char kGameIniSection[] = "Work";
inline constexpr char kGameIniKey[] = "HDPath";

// The folder taken when the file or the key is missing: the game's usual install folder,
// "C:\fuyubard" (with the platform's separator). Written "C:fuyubard" it would name a folder
// relative to drive C's current folder, and the dialogs would show and use that.
inline base::PathString GameIniDefault() {
  base::PathString folder = base::PathFromAscii("C:");
  folder.push_back(base::kPathSeparator);
  return folder + base::PathFromAscii("fuyubard");
}
// The profile-string call's buffer: at most this many bytes of text minus one are taken.
constexpr size_t kGameIniValueMaxBytes = 255;

// The values as they were found when the key opened.
struct StoredSettings {
  std::optional<uint32_t> fontSize;          // nullopt: missing or unreadable
  std::optional<base::PathString> folder;  // nullopt: missing or unreadable (too long)
  std::vector<base::PathString> recent;     // empty: none, or missing, unreadable, mistyped
};

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  // Opens the key with full access, reads both values and closes it again. nullopt when the
  // key cannot be opened: a first run (or a key this user may not change).
  virtual std::optional<StoredSettings> Load() = 0;

  // The text of `key` in `section` of the INI file `file` (all ASCII names), or
  // `defaultValue` when the file or the key is missing. At most kGameIniValueMaxBytes - 1
  // bytes of text are taken.
  virtual base::PathString ReadIniString(const char* file, const char* section,
                                              const char* key,
                                              const base::PathString& defaultValue) = 0;

  // Creates or opens the key and writes both values ("Folder" as its text and one
  // terminating zero; an empty folder is the zero alone). False when the key cannot be
  // created or opened; nothing is written then.
  virtual bool Save(uint32_t fontSize, const base::PathString& folder) = 0;
  // Writes "Recent" (at most kRecentFilesKept paths) into the key, which Save made. False
  // when it cannot be written.
  virtual bool SaveRecent(const std::vector<base::PathString>& files) = 0;
};

}  // namespace editor
