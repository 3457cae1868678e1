/*
 * Turns the result of datafiles::ParseAssignment into the message `fbedit set` prints when an
 * assignment is refused. CheckAssignment parses the text once and copies the parsed target, key
 * and value into `planned` before it looks at the fault. It then picks a message by fault. An
 * unknown key lists the keys of the same kind (country or character). A key the character lacks
 * lists the keys it has. A refused item lists the character's item list. A bad number gives the
 * range its rule allows. Text taken from the assignment or the save goes through PrintableText
 * before it is put in a message.
 */
#include "cli/fbedit_assignments.h"

#include <string_view>
#include <vector>

#include "base/text_encoding.h"
#include "cli/fbedit_output.h"
#include "datafiles/byte_order.h"
#include "datafiles/character_fields.h"
#include "datafiles/edit_assignment.h"

namespace fbedit {

using datafiles::AssignmentFault;
using datafiles::EditKey;
using datafiles::SaveImage;

std::string CharacterText(const SaveImage& image, int character) {
  // The name is Shift-JIS in the save. It is converted to UTF-8 and made printable, so a name with
  // control characters cannot disturb the terminal that shows the message.
  return std::to_string(character) + " (" + PrintableText(base::Utf8FromSjis(datafiles::CharacterName(image, character))) + ")";
}

namespace {

// The keys a target has: "hp, maxHp, ...".
std::string KeysOf(int target) {
  std::string keys;
  for (const datafiles::EditRule& rule : datafiles::EditRules()) {
    // The world target has all the world rules and nothing else. A character has a non-world rule
    // only when CharacterHas says so, so two characters can list different keys.
    const bool has = target == datafiles::kWorldTarget ? rule.world : !rule.world && datafiles::CharacterHas(target, rule.key);
    if (has) keys += (keys.empty() ? "" : ", ") + std::string(rule.name);
  }
  return keys;
}

// What a numeric value may be: "0 to 255", "7, 14, 21 or 28"; ＨＰ "0 to maxHp".
std::string AllowedText(EditKey key) {
  // hp has no fixed upper bound of its own. It is held against maxHp once every assignment is
  // applied, so its range can only be given in words.
  if (key == EditKey::hp) return "0 to maxHp";
  const datafiles::EditRule& rule = datafiles::RuleOf(key);
  if (rule.step > 1) {
    std::string text;
    for (int32_t v = rule.min; v <= rule.max; v += rule.step)
      text += (text.empty() ? "" : v + rule.step > rule.max ? " or " : ", ") + std::to_string(v);
    return text;
  }
  return std::to_string(rule.min) + " to " + std::to_string(rule.max);
}

// The item list of a character: "超弩級ハリセン, 賢者の石, ..., or empty for none".
std::string ItemListText(const SaveImage& image, int character) {
  // The item list depends on the weapon, so the weapon code is read straight from the character's
  // record: the record size times the index, plus the field's offset.
  const int32_t weaponCode = datafiles::LoadInt32(image.buffer.data() + datafiles::kCharacterRecordSize * size_t(character) +
                                                  datafiles::kCharacterFieldOffsets[size_t(datafiles::CharacterRef::weaponCode)]);
  std::string offered;
  for (const std::string& entry : datafiles::ItemListFor(weaponCode))
    if (!entry.empty()) offered += (offered.empty() ? "" : ", ") + base::Utf8FromSjis(entry);
  return offered + ", or empty for none";
}

}  // namespace

std::optional<std::string> CheckAssignment(const SaveImage& image, const std::string& assignment,
                                           PlannedValue& planned) {
  const datafiles::ParsedAssignment parsed = datafiles::ParseAssignment(image, assignment);
  // `planned` is filled before the fault is looked at, so it holds the parsed fields whether or
  // not a reason is returned.
  planned = {assignment, parsed.target, parsed.key, parsed.value};
  const std::string key = PrintableText(parsed.keyText);
  const std::string value = PrintableText(parsed.valueText);
  // Taken from the target's text, so the NoSuchKey message lists the country's keys only when the
  // target is exactly "world".
  const bool world = parsed.targetText == "world";
  switch (parsed.fault) {
    case AssignmentFault::None:
      return std::nullopt;
    case AssignmentFault::NotAnAssignment:
      return std::string("not of the form N.KEY=VALUE or world.KEY=VALUE");
    case AssignmentFault::NoSuchTarget:
      return "no character '" + PrintableText(parsed.targetText) + "': N is 0 to 9, or world for the country";
    case AssignmentFault::NoSuchKey: {
      std::string allKeys;
      for (const datafiles::EditRule& rule : datafiles::EditRules())
        if (rule.world == world) allKeys += (allKeys.empty() ? "" : ", ") + std::string(rule.name);
      return "no value '" + key + "' " + (world ? "of the country" : "of a character") + "; the keys are " + allKeys;
    }
    case AssignmentFault::NotOfCharacter:
      return "character " + CharacterText(image, parsed.target) + " has no " + key + "; it has " + KeysOf(parsed.target);
    case AssignmentFault::NotInItemList:
      return "'" + value + "' is not in the item list of character " + CharacterText(image, parsed.target) + ": " +
             ItemListText(image, parsed.target);
    case AssignmentFault::NotAWholeNumber:
      return "'" + value + "' is not a whole number; " + key + " is " + AllowedText(parsed.key);
    case AssignmentFault::OutOfRange:
      // OutOfRange falls through to the return after the switch, and so does any fault value the
      // cases do not name.
      break;
  }
  return value + " is not allowed: " + key + " is " + AllowedText(parsed.key);
}

}  // namespace fbedit
