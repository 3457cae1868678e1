#pragma once
// `fbedit set`'s assignments (N.KEY=VALUE, world.KEY=VALUE) checked against the rules.
#include <cstdint>
#include <optional>
#include <string>

#include "datafiles/edit_rules.h"
#include "datafiles/save_image.h"

namespace fbedit {

struct PlannedValue {
  std::string assignment;
  int target = datafiles::kWorldTarget;
  datafiles::EditKey key = datafiles::EditKey::hp;
  int32_t value = 0;
};

// Checks `assignment` against the rules as far as it alone can be (ＨＰ against 最大ＨＰ is
// checked once all are applied); the reason it is refused, or nothing.
std::optional<std::string> CheckAssignment(const datafiles::SaveImage& image, const std::string& assignment,
                                           PlannedValue& planned);

// "3 (ヒバリ)": a character as messages name it.
std::string CharacterText(const datafiles::SaveImage& image, int character);

}  // namespace fbedit
