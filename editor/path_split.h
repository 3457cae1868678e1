#pragma once
// Dividing a chosen path into its folder and its file name, as the file commands keep them.
// Paths are held as the platform holds them (UTF-16 on Windows, UTF-8 bytes elsewhere), so
// the search goes by characters: the second byte of a Shift-JIS character such as "ソ"
// (0x83 0x5C) is never taken for a backslash.
#include <optional>

#include "base/paths.h"

namespace editor {

struct SplitPath {
  base::PathString folder;    // up to and including the separator
  base::PathString fileName;  // everything after it
};

// Splits at the last separator, searching backwards from the second-to-last character down
// to the first (a separator in the last place is not looked at, so "C:\dir\" gives the
// folder "C:\" and the name "dir\"). nullopt when there is none: the caller keeps the folder
// and the name it had.
std::optional<SplitPath> SplitAtLastSeparator(const base::PathString& path);

}  // namespace editor
