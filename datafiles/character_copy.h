#pragma once
// Bringing a character from another save: the nine values and the item of one character of a
// source save written into one character of a target save, each as if the person typed it
// into the target's box: brought into the value's range (ＨＰ into 0 to the 最大ＨＰ the
// target ends with), the item only when the target's item list has it (its bonuses from the
// item rules). The name, the weapon and every other byte of the target stay.
//
// A value one of the two characters lacks (a box the window hides for it) is not copied; the
// result names it, so that a preview can say so.
#include <vector>

#include "datafiles/edit_rules.h"
#include "datafiles/save_image.h"

namespace datafiles {

enum class CopySkip {
  TargetLacks,    // the target character has no such value
  SourceLacks,    // the source character has none: the target keeps its own
  NotInItemList,  // the source's item is not in the target's item list
};

struct SkippedValue {
  int from = 0;  // the source character
  int to = 0;    // the target character
  EditKey key = EditKey::hp;
  CopySkip why = CopySkip::TargetLacks;
  int32_t itemIndex = -1;  // NotInItemList: the item the target cannot carry
};

// Character `from` (0-9) of `source` into character `to` (0-9) of `target`, both holding save
// data (HasSaveData). The values are taken as the source's boxes would show them (a stored
// value out of range brought into it, an item index naming none as no item). What was not
// copied, in EditKey order; a value both characters lack is not named.
std::vector<SkippedValue> CopyCharacter(const SaveImage& source, int from, SaveImage& target, int to);

// All ten characters, each to itself.
std::vector<SkippedValue> CopyAllCharacters(const SaveImage& source, SaveImage& target);

}  // namespace datafiles
