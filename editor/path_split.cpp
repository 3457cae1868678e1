#include "editor/path_split.h"

namespace editor {

std::optional<SplitPath> SplitAtLastSeparator(const base::PathString& path) {
  if (path.size() < 2) return std::nullopt;
  for (size_t i = path.size() - 1; i-- > 0;) {
    if (base::IsPathSeparator(path[i])) return SplitPath{path.substr(0, i + 1), path.substr(i + 1)};
  }
  return std::nullopt;
}

}  // namespace editor
