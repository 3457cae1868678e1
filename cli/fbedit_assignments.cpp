#include "cli/fbedit_assignments.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "base/text_encoding.h"
#include "cli/fbedit_output.h"
#include "datafiles/byte_order.h"
#include "datafiles/character_fields.h"

namespace fbedit {

using datafiles::EditKey;
using datafiles::SaveImage;

std::string CharacterText(const SaveImage& image, int character) {
  return std::to_string(character) + " (" + PrintableText(base::Utf8FromSjis(datafiles::CharacterName(image, character))) + ")";
}

namespace {

// The keys a target has: "hp, maxHp, ...".
std::string KeysOf(int target) {
  std::string keys;
  for (const datafiles::EditRule& rule : datafiles::EditRules()) {
    const bool has = target == datafiles::kWorldTarget ? rule.world : !rule.world && datafiles::CharacterHas(target, rule.key);
    if (has) keys += (keys.empty() ? "" : ", ") + std::string(rule.name);
  }
  return keys;
}

// What a numeric value may be: "0 to 255", "7, 14, 21 or 28".
std::string AllowedText(const datafiles::EditRule& rule, int32_t max) {
  if (rule.step > 1) {
    std::string text;
    for (int32_t v = rule.min; v <= max; v += rule.step)
      text += (text.empty() ? "" : v + rule.step > max ? " or " : ", ") + std::to_string(v);
    return text;
  }
  return std::to_string(rule.min) + " to " + std::to_string(max);
}

// A whole decimal number: an optional minus sign and digits.
std::optional<int64_t> WholeNumber(std::string_view text) {
  size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
  if (i >= text.size() || text.size() - i > 12) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return text[0] == '-' ? -value : value;
}

}  // namespace

std::optional<std::string> CheckAssignment(const SaveImage& image, const std::string& assignment,
                                           PlannedValue& planned) {
  planned.assignment = assignment;
  const size_t equals = assignment.find('=');
  const size_t dot = assignment.find('.');
  if (equals == std::string::npos || dot == std::string::npos || dot > equals)
    return std::string("not of the form N.KEY=VALUE or world.KEY=VALUE");
  const std::string targetText = assignment.substr(0, dot);
  const std::string keyText = assignment.substr(dot + 1, equals - dot - 1);
  const std::string valueText = assignment.substr(equals + 1);

  const bool world = targetText == "world";
  if (!world && !(targetText.size() == 1 && targetText[0] >= '0' && targetText[0] <= '9'))
    return "no character '" + PrintableText(targetText) + "': N is 0 to 9, or world for the country";
  planned.target = world ? datafiles::kWorldTarget : targetText[0] - '0';
  const std::optional<EditKey> key = datafiles::EditKeyFromName(keyText, world);
  if (!key) {
    std::string allKeys;
    for (const datafiles::EditRule& rule : datafiles::EditRules())
      if (rule.world == world) allKeys += (allKeys.empty() ? "" : ", ") + std::string(rule.name);
    return "no value '" + PrintableText(keyText) + "' " + (world ? "of the country" : "of a character") +
           "; the keys are " + allKeys;
  }
  planned.key = *key;
  if (!world && !datafiles::CharacterHas(planned.target, *key))
    return "character " + CharacterText(image, planned.target) + " has no " + keyText + "; it has " +
           KeysOf(planned.target);

  if (*key == EditKey::item) {
    const int32_t weaponCode = datafiles::LoadInt32(
        image.buffer.data() + datafiles::kCharacterRecordSize * size_t(planned.target) +
        datafiles::kCharacterFieldOffsets[size_t(datafiles::CharacterRef::weaponCode)]);
    const std::vector<std::string> list = datafiles::ItemListFor(weaponCode);
    if (valueText.empty()) {
      planned.value = -1;
      return std::nullopt;
    }
    const std::string name = base::SjisFromUtf8(valueText);
    if (std::find(list.begin(), list.end(), name) != list.end()) {
      const auto& names = datafiles::ItemNames();
      planned.value = int32_t(std::find(names.begin(), names.end(), name) - names.begin());
      return std::nullopt;
    }
    std::string offered;
    for (const std::string& entry : list)
      if (!entry.empty()) offered += (offered.empty() ? "" : ", ") + base::Utf8FromSjis(entry);
    return "'" + PrintableText(valueText) + "' is not in the item list of character " +
           CharacterText(image, planned.target) + ": " + offered + ", or empty for none";
  }

  const datafiles::EditRule& rule = datafiles::RuleOf(*key);
  const std::string allowed = *key == EditKey::hp ? "0 to maxHp" : AllowedText(rule, rule.max);
  const std::optional<int64_t> number = WholeNumber(valueText);
  if (!number) return "'" + PrintableText(valueText) + "' is not a whole number; " + keyText + " is " + allowed;
  const int64_t max = *key == EditKey::hp ? int64_t(datafiles::RuleOf(EditKey::maxHp).max) : int64_t(rule.max);
  if (*number < rule.min || *number > max || (rule.step > 1 && (*number - rule.min) % rule.step != 0))
    return std::to_string(*number) + " is not allowed: " + keyText + " is " + allowed;
  planned.value = int32_t(*number);
  return std::nullopt;
}

}  // namespace fbedit
