#pragma once
// The list of changes between two saves: one entry per value (of the table in edit_rules.h)
// that differs, characters 0 to 9 first, each in the order of EditKey, then the country's
// values. The window's list of changes and `fbedit diff` both show it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/edit_rules.h"
#include "datafiles/save_image.h"

namespace datafiles {

struct SaveChange {
  int target = kWorldTarget;  // the character 0-9, or kWorldTarget for the country
  std::string targetName;     // Shift-JIS: the character's name (from the newer save), or "国"
  EditKey key = EditKey::hp;
  std::string keyName;        // as fbedit names it: "maxHp", "item", "funds", ...
  std::string label;          // Shift-JIS: "最大ＨＰ", "アイテム", "資金", ...
  int32_t oldValue = 0;       // as ReadEditValue gives it (item: itemIndex; year as shown)
  int32_t newValue = 0;
  std::string oldText;        // Shift-JIS, as DisplayEditValue gives it (items by name)
  std::string newText;
  // An item's four bonuses as stored (zero for every other value).
  std::array<int32_t, 4> oldItemBonus{}, newItemBonus{};
};

// Both images must hold save data (HasSaveData, or at least kMinSaveFileSize bytes). An item
// counts as changed when its itemIndex or any of its four bonuses differs.
std::vector<SaveChange> ListSaveChanges(const SaveImage& before, const SaveImage& after);
// The same for two saves' bytes; an empty list when either is too short to be a save.
std::vector<SaveChange> ListSaveChanges(std::string_view before, std::string_view after);

}  // namespace datafiles
