/*
 * Parses one assignment of the form target.key=value against a save image. ParseAssignment splits
 * at the first dot and the first equals sign. It then checks in turn the target (world or one
 * digit), the key, whether the character has that key, and the value, stopping at the first
 * failure with a fault while keeping the split texts. Item values are resolved through the item
 * list of the character's weapon. All other values must be whole numbers within the key's
 * EditRule.
 */
#include "datafiles/edit_assignment.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "base/text_encoding.h"
#include "datafiles/byte_order.h"
#include "datafiles/character_fields.h"

namespace datafiles {

// Accepts an optional leading minus followed only by the digits 0-9. There is no plus sign and no
// spaces, and at least one digit is required, so "-" and "" give nullopt.
std::optional<int64_t> ParseWholeNumber(std::string_view text) {
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Saturates instead of overflowing: once value * 10 + digit would pass the int64 maximum,
    // value sticks at the maximum, which the range check then refuses.
    value = value > (kLimit - digit) / 10 ? kLimit : value * 10 + digit;
  }
  return negative ? -value : value;
}

namespace {

int32_t WeaponCodeOf(const SaveImage& image, int character) {
  return LoadInt32(image.buffer.data() + kCharacterRecordSize * size_t(character) +
                   kCharacterFieldOffsets[size_t(CharacterRef::weaponCode)]);
}

// The item named by `valueText` in the character's item list: its itemIndex, -1 for none
// (a blank text); nullopt when the list has no such item.
std::optional<int32_t> ItemOfList(const SaveImage& image, int character, const std::string& valueText) {
  const std::string sjis = base::SjisFromUtf8(valueText);
  const ItemChoice choice = ItemChoiceFromText(sjis);
  if (choice.itemIndex < 0) {
    // Blank is none, as in the item box; any other text names nothing.
    const bool blank = std::all_of(sjis.begin(), sjis.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
    return blank ? std::optional<int32_t>(-1) : std::nullopt;
  }
  const std::vector<std::string> list = ItemListFor(WeaponCodeOf(image, character));
  const std::string& name = ItemNames()[size_t(choice.itemIndex)];
  if (std::find(list.begin(), list.end(), name) == list.end()) return std::nullopt;
  return choice.itemIndex;
}

}  // namespace

ParsedAssignment ParseAssignment(const SaveImage& image, std::string_view text) {
  ParsedAssignment parsed;
  const size_t equals = text.find('=');
  const size_t dot = text.find('.');
  // The dot must come before the equals sign. A later dot in the value, as in 1.x=a.b, does not
  // matter, because find returns the first one.
  if (equals == std::string_view::npos || dot == std::string_view::npos || dot > equals) {
    parsed.fault = AssignmentFault::NotAnAssignment;
    return parsed;
  }
  parsed.targetText = std::string(text.substr(0, dot));
  parsed.keyText = std::string(text.substr(dot + 1, equals - dot - 1));
  parsed.valueText = std::string(text.substr(equals + 1));

  const bool world = parsed.targetText == "world";
  const std::string& target = parsed.targetText;
  // One digit only, so "10" is refused.
  if (!world && !(target.size() == 1 && target[0] >= '0' && target[0] <= '9')) {
    parsed.fault = AssignmentFault::NoSuchTarget;
    return parsed;
  }
  parsed.target = world ? kWorldTarget : target[0] - '0';
  const std::optional<EditKey> key = EditKeyFromName(parsed.keyText, world);
  if (!key) {
    parsed.fault = AssignmentFault::NoSuchKey;
    return parsed;
  }
  parsed.key = *key;
  if (!world && !CharacterHas(parsed.target, *key)) {
    parsed.fault = AssignmentFault::NotOfCharacter;
    return parsed;
  }

  if (*key == EditKey::item) {
    const std::optional<int32_t> item = ItemOfList(image, parsed.target, parsed.valueText);
    if (!item) {
      parsed.fault = AssignmentFault::NotInItemList;
      return parsed;
    }
    parsed.value = *item;
    return parsed;
  }

  const std::optional<int64_t> number = ParseWholeNumber(parsed.valueText);
  if (!number) {
    parsed.fault = AssignmentFault::NotAWholeNumber;
    return parsed;
  }
  const EditRule& rule = RuleOf(*key);
  // ＨＰ: at most the largest 最大ＨＰ; its caller holds it against the final one.
  const int64_t max = *key == EditKey::hp ? RuleOf(EditKey::maxHp).max : rule.max;
  // With min 0 and step 5, 12 is refused because (12 - 0) % 5 is 2; a step of 1 skips this check.
  if (*number < rule.min || *number > max || (rule.step > 1 && (*number - rule.min) % rule.step != 0)) {
    parsed.fault = AssignmentFault::OutOfRange;
    return parsed;
  }
  parsed.value = static_cast<int32_t>(*number);
  return parsed;
}

}  // namespace datafiles
