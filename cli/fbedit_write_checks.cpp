/*
 * Checks, before anything is written, whether a save can be written the way the editor writes it.
 * The given path is made absolute and split into folder and file name. When a PlayList.dat sits
 * beside the save, the name in Shift JIS must fit a slot line and hold a slot number. Each refusal
 * prints its reason to `err` and returns nullopt.
 */
#include "cli/fbedit_write_checks.h"

#include <ostream>
#include <string>

#include "base/text_encoding.h"
#include "cli/fbedit_output.h"
#include "datafiles/file_system.h"
#include "datafiles/messages.h"
#include "datafiles/slot_list.h"

namespace fbedit {

std::optional<SaveWriteTarget> CheckSaveWriteTarget(const base::PathString& given, std::ostream& err) {
  SaveWriteTarget target;
  target.path = base::AbsolutePath(given);
  const std::optional<base::SplitPath> parts = base::SplitAtLastSeparator(target.path);
  if (!parts) {
    PrintFileError(err, given, datafiles::messages::CannotOpenFile());
    return std::nullopt;
  }
  target.folder = parts->folder;
  target.fileName = parts->fileName;
  target.listPath = datafiles::SlotListPath(target.folder);
  target.hasList = datafiles::fs::FileExists(target.listPath);
  // With no play list there is no line to rewrite, so the name checks are skipped.
  if (!target.hasList) return target;

  // The play list's lines are Shift JIS, so the name is checked in that encoding rather than as
  // the path's native string.
  const std::string nameSjis = base::SjisFromPath(target.fileName);
  if (!datafiles::NameFitsSlotLine(nameSjis)) {
    err << "fbedit: " << PrintablePath(given)
        << ": the file's name begins with control characters, which its line of PlayList.dat cannot hold\n"
           "fbedit: nothing was written\n";
    return std::nullopt;
  }
  if (!datafiles::SlotNumber(nameSjis)) {
    err << "fbedit: " << PrintablePath(given)
        << ": the file's name has no slot number (its 5th to 7th characters, as in Data001.dat), so the "
           "PlayList.dat beside it has no line for it\n"
           "fbedit: nothing was written\n";
    return std::nullopt;
  }
  return target;
}

}  // namespace fbedit
