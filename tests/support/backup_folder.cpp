#include "tests/support/backup_folder.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace testsupport {

void UseBackupFolder(const base::Path& folder) {
#ifdef _WIN32
  SetEnvironmentVariableW(L"FB_EDIT_BACKUP_DIR", folder.native().c_str());
#else
  setenv("FB_EDIT_BACKUP_DIR", folder.c_str(), 1);
#endif
}

void BackupFolderEnvironment::SetUp() {
  dir_ = std::make_unique<TempDir>();
  folder_ = *dir_ / "backups";
  UseBackupFolder(folder_);
  // The state folder too: a store asked for without FB_EDIT_BACKUP_DIR (a test that clears
  // it) still lands in the tests' own folder, never the home of whoever runs them.
#ifdef _WIN32
  SetEnvironmentVariableW(L"LOCALAPPDATA", (*dir_ / "local").native().c_str());
#else
  setenv("XDG_STATE_HOME", (*dir_ / "state").c_str(), 1);
#endif
}

}  // namespace testsupport
