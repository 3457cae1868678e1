/*
 * Splits a path after its last separator, ignoring a trailing one, into folder with separator and
 * name; otherwise nothing.
 */
#include "editor/path_split.h"

namespace editor {

std::optional<SplitPath> SplitAtLastSeparator(const base::PathString& path) {
  if (path.size() < 2) return std::nullopt;
  const size_t cut = base::LastPathSeparator(base::PathStringView(path).substr(0, path.size() - 1));
  if (cut == base::PathStringView::npos) return std::nullopt;
  return SplitPath{path.substr(0, cut + 1), path.substr(cut + 1)};
}

}  // namespace editor
