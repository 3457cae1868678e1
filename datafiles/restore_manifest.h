#pragma once
// The restore point's manifest, "restore-point.json": the checks the store shares with the
// manifest's reader. (ManifestJson and ParseManifest themselves are in restore_point.h.)
#include <string>

#include "base/paths.h"

namespace datafiles {

// A copy's name must stay inside its folder and be no manifest.
bool IsPlainFileName(const base::PathString& name);
// The text is valid UTF-8 (as the manifest must be).
bool IsUtf8(const std::string& text);

}  // namespace datafiles
