#pragma once
// One assignment of a value by its key, as fbedit's `set` takes it: "N.KEY=VALUE" for
// character N (0-9) or "world.KEY=VALUE", KEY as the rules table names it, an item by its
// name in the character's item list (matched as the window's item box matches it; empty for
// none). Checked against the rules as far as one assignment alone can be: ＨＰ is held
// against the largest 最大ＨＰ here and against the one a command ends with by its caller.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "datafiles/edit_rules.h"
#include "datafiles/save_image.h"

namespace datafiles {

enum class AssignmentFault {
  None,
  NotAnAssignment,  // not of the form TARGET.KEY=VALUE
  NoSuchTarget,     // TARGET is neither 0-9 nor "world"
  NoSuchKey,        // no such key of a character (or of the country)
  NotOfCharacter,   // the character has no such value (the window shows no box for it)
  NotInItemList,    // no item of the character's item list by that name
  NotAWholeNumber,
  OutOfRange,       // a whole number outside the value's range or off its step
};

struct ParsedAssignment {
  AssignmentFault fault = AssignmentFault::None;
  // The three parts as given (UTF-8), as far as the text has them.
  std::string targetText, keyText, valueText;
  // As far as they were read: the target from NoSuchKey on, the key from NotOfCharacter on,
  // the value only without a fault (an item: its itemIndex, -1 for none).
  int target = kWorldTarget;
  EditKey key = EditKey::hp;
  int32_t value = 0;
};

// `image` must hold save data (it gives the character's weapon, and so its item list).
ParsedAssignment ParseAssignment(const SaveImage& image, std::string_view utf8Text);

// A whole decimal number: an optional minus sign and one or more digits, leading zeros
// allowed. A number beyond 64 bits comes out as the nearest 64-bit limit, which no value's
// range reaches. nullopt for anything else.
std::optional<int64_t> ParseWholeNumber(std::string_view text);

}  // namespace datafiles
