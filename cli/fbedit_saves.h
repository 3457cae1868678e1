#pragma once
// The save a command was given, read once and only read.
#include <iosfwd>
#include <optional>
#include <string>

#include "base/paths.h"
#include "datafiles/save_image.h"

namespace fbedit {

// A save with data; nullopt (with the message on `err`, naming the file as it was given)
// otherwise.
std::optional<datafiles::SaveImage> ReadSaveWithData(const base::PathString& given, std::ostream& err);

}  // namespace fbedit
