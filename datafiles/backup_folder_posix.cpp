// The folder of the restore points outside Windows: FB_EDIT_BACKUP_DIR, else the XDG state
// folder.
#include "datafiles/backup_folder.h"

#include <cstdlib>

#include "datafiles/file_system.h"

namespace datafiles {
namespace {

const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

std::optional<base::PathString> DefaultBackupRoot() {
  if (const char* dir = NonEmptyEnv("FB_EDIT_BACKUP_DIR")) return base::PathString(dir);
  // A relative XDG_STATE_HOME is invalid and ignored, as the base-directory rules say.
  const char* state = NonEmptyEnv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return fs::Join(state, "fbedit/backups");
  if (const char* home = NonEmptyEnv("HOME")) return fs::Join(home, ".local/state/fbedit/backups");
  return std::nullopt;
}

}  // namespace datafiles
