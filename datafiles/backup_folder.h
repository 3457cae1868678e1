#pragma once
// Which folder holds the restore points. backup_folder_posix.cpp and backup_folder_win32.cpp
// give the same rule in each system's own terms.
#include <optional>

#include "base/paths.h"

namespace datafiles {

// Where restore points are kept: the environment variable FB_EDIT_BACKUP_DIR when it is set
// and not empty; else %LOCALAPPDATA%\FB_EDIT\backups on Windows (the known folder) and
// $XDG_STATE_HOME/fbedit/backups, by default ~/.local/state/fbedit/backups, elsewhere.
// nullopt when none of these can be found.
std::optional<base::PathString> DefaultBackupRoot();

}  // namespace datafiles
