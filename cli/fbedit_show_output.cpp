/*
 * Turns a save image into what `fbedit show` prints. ReadCharacters builds one CharacterFieldTable
 * from the image and copies every character's fields into a CharacterView. Along the way it
 * converts Shift-JIS names to UTF-8 and looks up weapon and item names, which may be absent.
 * PrintSaveJson and PrintSaveText each call ReadCharacters and ReadWorldBlock themselves, then
 * write the same values: either one JSON line holding "characters" and "world", or three aligned
 * tables.
 */
#include "cli/fbedit_show_output.h"

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "base/text_encoding.h"
#include "cli/fbedit_output.h"
#include "datafiles/character_fields.h"
#include "datafiles/world_block.h"

namespace fbedit {

namespace {

using datafiles::CharacterRef;

// What a save holds of one character, read through the same code as the editor.
struct CharacterView {
  // Position in the character array, from 0 to kCharacterCount - 1; it is also the "#" column in
  // both text tables.
  int index = 0;
  std::string nameUtf8;
  int32_t weaponCode = 0;
  // nullopt when WeaponNameForCode knows no name for the code, for example code 7 in the tests.
  // JSON then writes null and text writes "(none)".
  std::optional<std::string> weaponUtf8;
  int32_t maxHp = 0, hp = 0, combat = 0, intellect = 0, negotiation = 0, loyalty = 0,
          troops = 0, affection = 0, speed = 0;
  // ReadCharacters always overwrites this from the table. The tests expect -1 for a character that
  // has no item, with a null item name.
  int32_t itemIndex = -1;
  std::optional<std::string> itemUtf8;
  std::array<int32_t, 4> itemBonus{};
};
using Characters = std::array<CharacterView, datafiles::kCharacterCount>;

// Keeps absence apart from text, so a missing name stays nullopt instead of becoming a converted
// empty string.
std::optional<std::string> Utf8FromOptionalSjis(const std::optional<std::string>& sjis) {
  if (!sjis) return std::nullopt;
  return base::Utf8FromSjis(*sjis);
}

// The table is built once and then queried for every character and field. Names come straight from
// the image, and weapon and item names come from lookups keyed by the stored numbers.
Characters ReadCharacters(datafiles::SaveImage& image) {
  datafiles::CharacterFieldTable table;
  table.Build(image);
  Characters characters;
  for (int k = 0; k < datafiles::kCharacterCount; ++k) {
    CharacterView& c = characters[size_t(k)];
    auto get = [&](CharacterRef ref) { return table.Get(k, ref); };
    c.index = k;
    c.nameUtf8 = base::Utf8FromSjis(datafiles::CharacterName(image, k));
    c.weaponCode = get(CharacterRef::weaponCode);
    // The cast makes a negative code reach the lookup as a large unsigned value, so -1 becomes
    // 4294967295, not a negative index.
    c.weaponUtf8 = Utf8FromOptionalSjis(datafiles::WeaponNameForCode(uint32_t(c.weaponCode)));
    c.maxHp = get(CharacterRef::maxHp);
    c.hp = get(CharacterRef::hp);
    c.combat = get(CharacterRef::combat);
    c.intellect = get(CharacterRef::intellect);
    c.negotiation = get(CharacterRef::negotiation);
    c.loyalty = get(CharacterRef::loyalty);
    c.troops = get(CharacterRef::troops);
    c.affection = get(CharacterRef::affection);
    c.speed = get(CharacterRef::speed);
    c.itemIndex = get(CharacterRef::itemIndex);
    // The same cast applies to items. The tests expect index -1 and index 20 both to give a null
    // item.
    c.itemUtf8 = Utf8FromOptionalSjis(datafiles::ItemNameForIndex(uint32_t(c.itemIndex)));
    // The four bonuses are copied as stored, not recomputed from the item.
    c.itemBonus = {get(CharacterRef::itemBonus1), get(CharacterRef::itemBonus2),
                   get(CharacterRef::itemBonus3), get(CharacterRef::itemBonus4)};
  }
  return characters;
}

// Writes null for an absent name, so JSON readers can tell "no name" apart from an empty one.
Json OptionalText(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

// Joins the number and the name with one space. Code 7 with no name gives "7 (none)", and the
// tests search for "<code> <name>" in exactly this form.
std::string CodeAndName(int32_t code, const std::optional<std::string>& nameUtf8) {
  return std::to_string(code) + " " + (nameUtf8 ? *nameUtf8 : "(none)");
}

}  // namespace

// The tests read the result with ordered_json and expect keys in the order they are assigned
// below. Reordering these lines changes the output.
void PrintSaveJson(datafiles::SaveImage& image, std::ostream& out) {
  const Characters characters = ReadCharacters(image);
  const datafiles::WorldBlock w = datafiles::ReadWorldBlock(image);
  Json doc;
  Json list = Json::array();
  for (const CharacterView& c : characters) {
    Json j;
    j["index"] = c.index;
    j["name"] = c.nameUtf8;
    j["weaponCode"] = c.weaponCode;
    j["weapon"] = OptionalText(c.weaponUtf8);
    j["maxHp"] = c.maxHp;
    j["hp"] = c.hp;
    j["combat"] = c.combat;
    j["intellect"] = c.intellect;
    j["negotiation"] = c.negotiation;
    j["loyalty"] = c.loyalty;
    j["troops"] = c.troops;
    j["affection"] = c.affection;
    j["speed"] = c.speed;
    j["itemIndex"] = c.itemIndex;
    j["item"] = OptionalText(c.itemUtf8);
    j["itemBonus"] = Json::array({c.itemBonus[0], c.itemBonus[1], c.itemBonus[2], c.itemBonus[3]});
    list.push_back(std::move(j));
  }
  doc["characters"] = std::move(list);
  Json world;
  world["funds"] = w.funds;
  world["population"] = w.population;
  // The byte-sized world fields are written as int. The tests expect a stored land of 255 to
  // appear as the number 255.
  world["land"] = int(w.land);
  world["development"] = int(w.development);
  world["commerce"] = int(w.commerce);
  world["military"] = int(w.military);
  world["magic"] = int(w.magic);
  world["support"] = int(w.support);
  world["publicOrder"] = int(w.publicOrder);
  // The shown year is not the raw byte: the tests expect a stored 255 to print as 256.
  world["year"] = datafiles::ShownYear(w.year);
  world["month"] = int(w.month);
  world["day"] = int(w.day);
  doc["world"] = std::move(world);
  // The tests expect exactly one newline, at the very end.
  PrintJsonLine(doc, out);
}

// Prints three tables in this order. The first holds names with weapon and item, the second the
// numeric stats, and the third the world values; each table is followed by a blank line except the
// last.
void PrintSaveText(datafiles::SaveImage& image, std::ostream& out) {
  const Characters characters = ReadCharacters(image);
  const datafiles::WorldBlock w = datafiles::ReadWorldBlock(image);
  using Align = TextTable::Align;
  const std::string indent = "  ";

  out << "Characters\n";
  TextTable items({{"#", Align::right},
                   {"name", Align::left},
                   {"weapon", Align::left},
                   {"item", Align::left},
                   {"itemBonus", Align::left}});
  for (const CharacterView& c : characters) {
    std::string bonuses;
    // Joins the bonuses with single spaces, so {1, -2, 3, 400} gives "1 -2 3 400".
    for (size_t i = 0; i < c.itemBonus.size(); ++i)
      bonuses += (i ? " " : "") + std::to_string(c.itemBonus[i]);
    items.AddRow({std::to_string(c.index), PrintableText(c.nameUtf8), CodeAndName(c.weaponCode, c.weaponUtf8),
                  CodeAndName(c.itemIndex, c.itemUtf8), bonuses});
  }
  items.Print(out, indent);
  out << '\n';

  TextTable stats({{"#", Align::right},
                   {"maxHp", Align::right},
                   {"hp", Align::right},
                   {"combat", Align::right},
                   {"intellect", Align::right},
                   {"negotiation", Align::right},
                   {"loyalty", Align::right},
                   {"troops", Align::right},
                   {"affection", Align::right},
                   {"speed", Align::right}});
  for (const CharacterView& c : characters) {
    stats.AddRow({std::to_string(c.index), std::to_string(c.maxHp), std::to_string(c.hp),
                  std::to_string(c.combat), std::to_string(c.intellect), std::to_string(c.negotiation),
                  std::to_string(c.loyalty), std::to_string(c.troops), std::to_string(c.affection),
                  std::to_string(c.speed)});
  }
  stats.Print(out, indent);
  out << '\n';

  out << "World\n";
  // Both header texts are empty because this table is printed without a header. Labels are
  // left-aligned and values right-aligned.
  TextTable world({{"", Align::left}, {"", Align::right}});
  // long long holds every value unchanged, from negative funds such as -123456 to the widened byte
  // fields.
  const std::pair<const char*, long long> values[] = {
      {"funds", w.funds},       {"population", w.population}, {"land", w.land},
      {"development", w.development}, {"commerce", w.commerce}, {"military", w.military},
      {"magic", w.magic},       {"support", w.support},       {"publicOrder", w.publicOrder},
      {"year", datafiles::ShownYear(w.year)},     {"month", w.month},           {"day", w.day}};
  for (const auto& [label, value] : values) world.AddRow({label, std::to_string(value)});
  world.Print(out, indent, /*withHeader=*/false);
}

}  // namespace fbedit
