/*
 * Tests ParseWholeNumber's accepted and rejected number forms, then ParseAssignment's reading of
 * TARGET.KEY=VALUE text against one sample save. Both tests work from tables of expected results,
 * checked one case at a time.
 */
#include "datafiles/edit_assignment.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/support/sample_files.h"

namespace datafiles {
namespace {

// Accepted forms are an optional leading minus and ASCII digits. Text beyond 64 bits saturates
// instead of failing, so it later fails as out of range. Anything else gives nullopt: a plus sign,
// any space, an exponent, hex or full-width digits.
TEST(ParseWholeNumber, DigitsOfAnyLengthAreAWholeNumber) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  const struct {
    const char* text;
    std::optional<int64_t> value;
  } cases[] = {
      {"0", 0},
      {"255", 255},
      {"0000000000255", 255},  // leading zeros are no longer a number
      {"-12", -12},
      {"-0", 0},
      {"99999999999999999999", kMax},  // beyond 64 bits: the limit, outside every range
      {"-99999999999999999999", -kMax},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"1e2", std::nullopt},
      {"0x10", std::nullopt},
      {"１２", std::nullopt},  // full-width digits
  };
  // The streamed text names the failing case, since the table holds many inputs.
  for (const auto& c : cases) EXPECT_EQ(ParseWholeNumber(c.text), c.value) << c.text;
}

// Character 2 holds weapon code 2: 超弩級ハリセン heads its item list.
SaveImage Sample() {
  // The default sample save with character 2 given weapon code 2. The test's item names for
  // character 2 depend on that code.
  testsupport::SampleSave save = testsupport::DefaultSampleSave();
  save.characters[2].weaponCode = 2;
  const std::vector<uint8_t> bytes = testsupport::SaveBytes(save);
  return SaveImageFromBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A case expects only the parts read before its fault; the rest keep the struct defaults
// (kWorldTarget, hp, 0). So "10.hp=5" keeps target kWorldTarget, and "3.funds=5" has target 3 but
// key hp. Items compare by name after ASCII trimming, and only within character 2's own list.
TEST(ParseAssignment, ReadsTargetKeyAndValueOrSaysWhatIsWrong) {
  using F = AssignmentFault;
  const struct {
    const char* text;
    F fault;
    int target;
    EditKey key;
    int32_t value;
  } cases[] = {
      {"3.maxHp=255", F::None, 3, EditKey::maxHp, 255},
      {"3.combat=0000000000255", F::None, 3, EditKey::combat, 255},
      {"world.year=5", F::None, kWorldTarget, EditKey::year, 5},  // as shown, not as stored
      {"world.day=21", F::None, kWorldTarget, EditKey::day, 21},
      {"world.funds=2147483647", F::None, kWorldTarget, EditKey::funds, 2147483647},
      {"3.hp=255", F::None, 3, EditKey::hp, 255},  // against the final 最大ＨＰ later
      {"2.item=賢者の石", F::None, 2, EditKey::item, 7},
      {"2.item= 賢者の石 ", F::None, 2, EditKey::item, 7},  // trimmed as the item box trims
      {"2.item=超弩級ハリセン", F::None, 2, EditKey::item, 4},  // the character's own weapon
      {"2.item=", F::None, 2, EditKey::item, -1},
      {"2.item= ", F::None, 2, EditKey::item, -1},
      {"2.item=降魔の杖", F::NotInItemList, 2, EditKey::item, 0},  // another's weapon
      {"2.item=　賢者の石", F::NotInItemList, 2, EditKey::item, 0},  // a full-width space stays
      {"2.item=stone", F::NotInItemList, 2, EditKey::item, 0},
      {"3.combat=99999999999999999999", F::OutOfRange, 3, EditKey::combat, 0},
      {"3.combat=256", F::OutOfRange, 3, EditKey::combat, 0},
      {"3.hp=256", F::OutOfRange, 3, EditKey::hp, 0},
      {"world.day=8", F::OutOfRange, kWorldTarget, EditKey::day, 0},
      {"world.year=0", F::OutOfRange, kWorldTarget, EditKey::year, 0},
      {"3.combat=x", F::NotAWholeNumber, 3, EditKey::combat, 0},
      {"3.combat=", F::NotAWholeNumber, 3, EditKey::combat, 0},
      {"0.affection=5", F::NotOfCharacter, 0, EditKey::affection, 0},
      {"3.funds=5", F::NoSuchKey, 3, EditKey::hp, 0},
      {"world.hp=5", F::NoSuchKey, kWorldTarget, EditKey::hp, 0},
      {"10.hp=5", F::NoSuchTarget, kWorldTarget, EditKey::hp, 0},
      {"3hp=5", F::NotAnAssignment, kWorldTarget, EditKey::hp, 0},
      {"3=5.x", F::NotAnAssignment, kWorldTarget, EditKey::hp, 0},
  };
  // One image serves every case, because ParseAssignment takes it as const.
  const SaveImage image = Sample();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedAssignment parsed = ParseAssignment(image, c.text);
    EXPECT_EQ(parsed.fault, c.fault);
    EXPECT_EQ(parsed.target, c.target);
    EXPECT_EQ(parsed.key, c.key);
    EXPECT_EQ(parsed.value, c.value);
  }
  // The value keeps everything after the first '=' that follows the key, so a second '=' stays
  // inside the value text.
  const ParsedAssignment parts = ParseAssignment(image, "3.combat=a=b");
  EXPECT_EQ(parts.targetText, "3");
  EXPECT_EQ(parts.keyText, "combat");
  EXPECT_EQ(parts.valueText, "a=b");
}

}  // namespace
}  // namespace datafiles
