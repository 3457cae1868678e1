#pragma once
// Other names of one file, as players reach their saves: through a linked folder, another
// drive's name for the folder (a mapped or subst drive), the 8.3 short name, or the same path
// spelled otherwise (case, ".\", doubled separators). Each name is made in the test's own
// folder and goes when the set goes.
#include <string>
#include <vector>

#include "base/paths.h"

namespace testsupport {

class OtherSpellings {
 public:
  struct Spelling {
    std::string what;
    base::Path path;  // names `file`, spelled otherwise
  };

  // Names of `file` other than its own path; `scratch` is a folder of the test's for links.
  // What cannot be made here is listed in Skipped() with the reason.
  OtherSpellings(const base::Path& file, const base::Path& scratch);
  ~OtherSpellings();
  OtherSpellings(const OtherSpellings&) = delete;
  OtherSpellings& operator=(const OtherSpellings&) = delete;

  const std::vector<Spelling>& List() const { return list_; }
  const std::vector<std::string>& Skipped() const { return skipped_; }

 private:
  std::vector<Spelling> list_;
  std::vector<std::string> skipped_;
#ifdef _WIN32
  std::wstring drive_;
#endif
};

}  // namespace testsupport
