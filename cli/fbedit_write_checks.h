#pragma once
// What writing a save (set, max) checks before anything is written, so that a refusal
// leaves every file as it was: where the save is, and, when a PlayList.dat is beside it,
// that the save's name can give its line (a slot number, no control bytes).
#include <iosfwd>
#include <optional>

#include "base/paths.h"

namespace fbedit {

struct SaveWriteTarget {
  base::PathString path;      // absolute
  base::PathString folder;    // ends in a separator
  base::PathString fileName;
  base::PathString listPath;  // folder/PlayList.dat
  bool hasList = false;       // a PlayList.dat is beside the save: its line is rewritten
};

// nullopt, with the reason and "nothing was written" on `err`, when the save given as
// `given` cannot be written as the editor writes it.
std::optional<SaveWriteTarget> CheckSaveWriteTarget(const base::PathString& given, std::ostream& err);

}  // namespace fbedit
