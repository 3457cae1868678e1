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

datafiles::SaveImage ImageOfBytes(const std::string& bytes) {
  datafiles::SaveImage image;
  image.buffer.assign(bytes.begin(), bytes.end());
  image.bytesRead = uint32_t(bytes.size());
  return image;
}

}  // namespace fbedit
