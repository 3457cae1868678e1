#pragma once
// What `fbedit show` prints of a save: every character's fields and the country's values,
// as a JSON object or as aligned tables.
#include <iosfwd>

#include "datafiles/save_image.h"

namespace fbedit {

// Requires HasSaveData(image).
void PrintSaveJson(datafiles::SaveImage& image, std::ostream& out);
void PrintSaveText(datafiles::SaveImage& image, std::ostream& out);

}  // namespace fbedit
