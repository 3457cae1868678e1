/*
 * Reads the save at the given path after making it absolute, and returns it only when it opens and
 * holds save data. Each failure prints its own message, naming the path as it was given.
 */
#include "cli/fbedit_saves.h"

#include <cstdint>

#include "cli/fbedit_output.h"
#include "datafiles/messages.h"

namespace fbedit {

std::optional<datafiles::SaveImage> ReadSaveWithData(const base::PathString& given, std::ostream& err) {
  std::optional<datafiles::SaveImage> image = datafiles::ReadSaveImage(base::AbsolutePath(given));
  if (!image) {
    PrintFileError(err, given, datafiles::messages::CannotOpenFile());
    return std::nullopt;
  }
  if (!datafiles::HasSaveData(*image)) {
    PrintFileError(err, given, datafiles::messages::NotSaveData());
    return std::nullopt;
  }
  return image;
}

}  // namespace fbedit
