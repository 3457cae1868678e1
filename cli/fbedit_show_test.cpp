// fbedit show and the command line itself, run in-process on real temporary files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/text_encoding.h"
#include "base/version.h"
#include "cli/fbedit_test_support.h"
#include "datafiles/character_fields.h"
#include "datafiles/memory_file.h"
#include "datafiles/messages.h"
#include "datafiles/restore_point.h"
#include "datafiles/world_block.h"
#include "tests/support/sample_files.h"

namespace {

using namespace fbedit_test;

// The default sample with the cases the JSON must get right: a weapon code past the
// weapons, an item index past the items, negative values, bonuses as stored (not as the
// item rules would compute them) and the largest year byte.
testsupport::SampleSave JsonSample() {
  testsupport::SampleSave save = testsupport::DefaultSampleSave();
  // One past the 0 to 6 range that the checks below map to a name, so "weapon" must be null.
  save.characters[7].weaponCode = 7;
  // Past the 0 to 13 range checked below, so "item" must be null while "itemIndex" stays 20.
  save.characters[3].itemIndex = 20;
  // A negative stat must come out negative, not wrapped.
  save.characters[1].hp = -3;
  // A value above 65535 must come out whole.
  save.characters[2].troops = 70000;
  // Bonuses that no item rule would produce; the output must repeat them as stored.
  save.characters[4].itemBonus = {1, -2, 3, 400};
  save.world.funds = -123456;
  save.world.land = 255;
  // The largest byte value, which must show as 256.
  save.world.year = 255;
  return save;
}

// Record 5's name: "ア" and then a lone lead byte, which is no Shift-JIS character.
constexpr size_t kBadNameRecord = 5;
void PutBadName(std::vector<uint8_t>& bytes) {
  const uint8_t name[] = {0x83, 0x41, 0x82, 0x00};
  // Overwrites the first four bytes at offset 136 * 5 = 680, where the comment above puts record
  // 5's name.
  std::copy(std::begin(name), std::end(name), bytes.begin() + 136 * kBadNameRecord);
}

TEST(FbeditShow, JsonHoldsEveryFieldAsStored) {
  TempDir dir;
  const testsupport::SampleSave save = JsonSample();
  std::vector<uint8_t> bytes = testsupport::SaveBytes(save);
  // Applied after SaveBytes, so record 5 no longer matches save.characters[5].nameUtf8; the loop
  // below checks the replacement text instead.
  PutBadName(bytes);
  const Path file = dir / "Data000.dat";
  WriteBytes(file, bytes);

  const Result r = Fbedit("show", "--json", file);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_FALSE(r.out.empty());
  // The first newline is the last byte, so the output is a single line ending in a newline.
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one object on one line";
  // ordered_json keeps keys in printed order, which makes the order checks below meaningful.
  const auto doc = nlohmann::ordered_json::parse(r.out);

  // The shape: keys in the documented order.
  std::vector<std::string> keys;
  for (const auto& item : doc.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"characters", "world"}));
  // One entry per character record, ten in the sample.
  ASSERT_EQ(doc["characters"].size(), 10u);
  keys.clear();
  for (const auto& item : doc["characters"][0].items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"index", "name", "weaponCode", "weapon", "maxHp", "hp", "combat",
                                            "intellect", "negotiation", "loyalty", "troops", "affection",
                                            "speed", "itemIndex", "item", "itemBonus"}));
  keys.clear();
  for (const auto& item : doc["world"].items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"funds", "population", "land", "development", "commerce", "military",
                                            "magic", "support", "publicOrder", "year", "month", "day"}));

  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE("character " + std::to_string(k));
    const testsupport::SampleCharacter& c = save.characters[size_t(k)];
    const auto& j = doc["characters"][size_t(k)];
    EXPECT_EQ(j["index"], k);
    // The lone lead byte must become U+FFFD, which is EF BF BD in UTF-8, after the readable first
    // character.
    if (size_t(k) == kBadNameRecord)
      EXPECT_EQ(j["name"], "ア\xEF\xBF\xBD");
    else
      EXPECT_EQ(j["name"], c.nameUtf8);
    EXPECT_EQ(j["weaponCode"], c.weaponCode);
    // Weapon codes 0 to 6 name an item through WeaponNameMap. Any other code must give null.
    if (c.weaponCode >= 0 && c.weaponCode <= 6)
      EXPECT_EQ(j["weapon"], base::Utf8FromSjis(
                                 datafiles::ItemNames()[size_t(datafiles::WeaponNameMap[size_t(c.weaponCode)])]));
    else
      EXPECT_TRUE(j["weapon"].is_null());
    EXPECT_EQ(j["maxHp"], c.maxHp);
    EXPECT_EQ(j["hp"], c.hp);
    EXPECT_EQ(j["combat"], c.combat);
    EXPECT_EQ(j["intellect"], c.intellect);
    EXPECT_EQ(j["negotiation"], c.negotiation);
    EXPECT_EQ(j["loyalty"], c.loyalty);
    EXPECT_EQ(j["troops"], c.troops);
    EXPECT_EQ(j["affection"], c.affection);
    EXPECT_EQ(j["speed"], c.speed);
    EXPECT_EQ(j["itemIndex"], c.itemIndex);
    // Item indices 0 to 13 index ItemNames directly. Any other index, negative ones included, must
    // give null.
    if (c.itemIndex >= 0 && c.itemIndex <= 13)
      EXPECT_EQ(j["item"], base::Utf8FromSjis(datafiles::ItemNames()[size_t(c.itemIndex)]));
    else
      EXPECT_TRUE(j["item"].is_null());
    // The bonuses must match the stored array element for element.
    EXPECT_EQ(j["itemBonus"], nlohmann::ordered_json(c.itemBonus));
  }
  // The cases above, spelled out.
  EXPECT_TRUE(doc["characters"][7]["weapon"].is_null());
  EXPECT_EQ(doc["characters"][0]["weapon"], "魔剣ギルガザムネ");
  EXPECT_EQ(doc["characters"][3]["weapon"], "ガムダムハンマー");
  EXPECT_TRUE(doc["characters"][3]["item"].is_null());
  EXPECT_EQ(doc["characters"][3]["itemIndex"], 20);
  // The default sample gives character 8 no item, stored as -1.
  EXPECT_EQ(doc["characters"][8]["itemIndex"], -1);
  EXPECT_TRUE(doc["characters"][8]["item"].is_null());
  EXPECT_EQ(doc["characters"][0]["item"], "賢者の石");

  const auto& w = doc["world"];
  EXPECT_EQ(w["funds"], -123456);
  EXPECT_EQ(w["population"], save.world.population);
  EXPECT_EQ(w["land"], 255);
  EXPECT_EQ(w["development"], save.world.development);
  EXPECT_EQ(w["commerce"], save.world.commerce);
  EXPECT_EQ(w["military"], save.world.military);
  EXPECT_EQ(w["magic"], save.world.magic);
  EXPECT_EQ(w["support"], save.world.support);
  EXPECT_EQ(w["publicOrder"], save.world.publicOrder);
  EXPECT_EQ(w["year"], 256) << "the stored byte plus one";
  EXPECT_EQ(w["month"], save.world.month);
  EXPECT_EQ(w["day"], save.world.day);

  // show only reads, so the file's bytes are identical afterwards.
  EXPECT_EQ(ReadBytes(file), bytes) << "show never changes the file";
}

// "--json" is accepted before or after the file, and "--" ends the options.
TEST(FbeditShow, OptionsMayStandAnywhereBeforeTheFile) {
  TempDir dir;
  const Path file = dir / "Data001.dat";
  WriteBytes(file, testsupport::SaveBytes(testsupport::DefaultSampleSave()));
  const Result first = Fbedit("show", "--json", file);
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_TRUE(first.json);
  // Both placements must print exactly what the first run printed.
  for (const Result& r : {Fbedit("show", file, "--json"), Fbedit("show", "--json", "--", file)}) {
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, first.out);
    EXPECT_TRUE(r.json);
  }
  // Plain text, also for a file whose name looks like the option.
  const Path named = dir / "--json";
  WriteBytes(named, testsupport::SaveBytes(testsupport::DefaultSampleSave()));
  // After "--", the word "--json" is a file name, so this run must print plain text, not JSON.
  for (const Result& r : {Fbedit("show", file), Fbedit("show", "--", named)}) {
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(r.json);
    // Plain output never starts with the "{" of a JSON object.
    EXPECT_NE(r.out.substr(0, 1), "{");
  }
}

// Display columns of UTF-8 text made of ASCII and three-byte kana and kanji.
size_t Columns(const std::string& text) {
  // Counts any byte below 0x80 as one column. Any other byte starts a three-byte sequence two
  // columns wide, so "ab" followed by one kana counts 1 + 1 + 2 = 4.
  size_t columns = 0;
  for (size_t i = 0; i < text.size();) {
    const bool ascii = static_cast<unsigned char>(text[i]) < 0x80;
    columns += ascii ? 1 : 2;
    i += ascii ? 1 : 3;
  }
  return columns;
}

TEST(FbeditShow, PlainTextIsAlignedAndLeavesTheFileAlone) {
  TempDir dir;
  const testsupport::SampleSave save = testsupport::DefaultSampleSave();
  const std::vector<uint8_t> bytes = testsupport::SaveBytes(save);
  const Path file = dir / "Data000.dat";
  WriteBytes(file, bytes);

  // Without --json, the output is the three plain-text tables.
  const Result r = Fbedit("show", file);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  // Each name is on a line of its own, and the weapon column starts at the same place
  // on every one of them, however wide the name.
  size_t weaponColumn = 0;
  for (int k = 0; k < 10; ++k) {
    const testsupport::SampleCharacter& c = save.characters[size_t(k)];
    // Built the way CodeAndName builds the weapon cell: the code, a space, and the name.
    const std::string weapon =
        std::to_string(c.weaponCode) + " " +
        base::Utf8FromSjis(datafiles::ItemNames()[size_t(datafiles::WeaponNameMap[size_t(c.weaponCode)])]);
    int found = 0;
    for (const std::string& line : lines) {
      const size_t name = line.find(c.nameUtf8);
      if (name == std::string::npos) continue;
      ++found;
      // Searches only after the name, so a weapon name that also occurs inside a character name
      // cannot be matched by mistake.
      const size_t at = line.find(weapon, name + c.nameUtf8.size());
      ASSERT_NE(at, std::string::npos) << line;
      // Character 0's line sets the column that every other line must match.
      if (k == 0) weaponColumn = Columns(line.substr(0, at));
      EXPECT_EQ(Columns(line.substr(0, at)), weaponColumn) << line;
    }
    // Names appear only in the first table, so each one is found on exactly one line.
    EXPECT_EQ(found, 1) << c.nameUtf8;
  }
  // The stats are right-aligned numbers: every row of that table is as wide as its header.
  size_t header = 0;
  while (header < lines.size() && lines[header].find("intellect") == std::string::npos) ++header;
  // The stats header must be followed by at least ten rows.
  ASSERT_LT(header + 10, lines.size());
  // The stats table is all ASCII, so byte length equals width here, and right alignment makes
  // every row as long as the header.
  for (size_t i = header + 1; i <= header + 10; ++i) EXPECT_EQ(lines[i].size(), lines[header].size()) << lines[i];
  // The default sample's funds.
  EXPECT_NE(r.out.find("123456"), std::string::npos);
  // Character 0's item name in the default sample.
  EXPECT_NE(r.out.find("賢者の石"), std::string::npos);

  EXPECT_EQ(ReadBytes(file), bytes);
}

// Every refused file gives exit code 1, prints nothing on out, writes one line on err, and leaves
// the file as it was.
TEST(FbeditShow, RefusesWhatTheEditorRefusesAndChangesNothing) {
  TempDir dir;
  testsupport::SampleSave empty = testsupport::DefaultSampleSave();
  empty.hasData = false;
  std::vector<uint8_t> shortSave = testsupport::SaveBytes(testsupport::DefaultSampleSave());
  shortSave.resize(1451);  // the marker is there, the world block is not whole
  struct Case {
    const char* what;
    bool exists;
    std::vector<uint8_t> bytes;
    std::string message;
  } cases[] = {
      {"missing file", false, {}, Line(datafiles::messages::CannotOpenFile())},
      {"no data", true, testsupport::SaveBytes(empty), Line(datafiles::messages::NotSaveData())},
      {"shorter than a save", true, shortSave, Line(datafiles::messages::NotSaveData())},
      {"empty file", true, {}, Line(datafiles::messages::NotSaveData())},
  };
  // Each case gets its own file name. The file is written only when the case says it exists.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    // Gives Data000.dat through Data003.dat for the four cases.
    const Path file = dir / ("Data00" + std::to_string(i) + ".dat");
    if (c.exists) WriteBytes(file, c.bytes);
    // "--" stands for the plain-text run; both modes must refuse in the same way.
    for (const char* json : {"--json", "--"}) {
      const Result r = Fbedit("show", json, file);
      EXPECT_EQ(r.code, 1);
      EXPECT_EQ(r.out, "");
      // The message format is "fbedit: ", then the path, then ": ", then the message line.
      EXPECT_EQ(r.err, "fbedit: " + file.u8string() + ": " + c.message);
    }
    if (c.exists)
      EXPECT_EQ(ReadBytes(file), c.bytes);
    else
      EXPECT_FALSE(std::filesystem::exists(file)) << "never created";
  }
  // Pins the text of both messages, each ending in a newline.
  EXPECT_EQ(Line(datafiles::messages::CannotOpenFile()), "ファイルが開けません\n");
  EXPECT_EQ(Line(datafiles::messages::NotSaveData()), "データの入ったセーブファイルではありません\n");
}

TEST(FbeditShow, OpensAJapanesePath) {
  TempDir dir;
  // u8path turns the UTF-8 literal into a path, so a non-ASCII file name is opened correctly on
  // every platform.
  const Path file = dir.path() / std::filesystem::u8path("セーブ・データ.dat");
  WriteBytes(file, testsupport::SaveBytes(testsupport::DefaultSampleSave()));
  const Result r = Fbedit("show", file);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("ユキノ"), std::string::npos);
}

TEST(FbeditShow, ShowsAReadOnlySave) {
  TempDir dir;
  const Path file = dir / "Data001.dat";
  WriteBytes(file, testsupport::SaveBytes(testsupport::DefaultSampleSave()));
  // show needs only read access, so a read-only file must still be shown.
  MakeReadOnly(file);
  const Result r = Fbedit("show", file);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("ユキノ"), std::string::npos);
}

// Each word list below is a usage error. The run must return 2, print nothing on out, and put the
// usage on err.
TEST(FbeditUsage, BadUsageExitsTwoWithTheUsage) {
  TempDir dir;
  const Path save = dir / "Data000.dat";
  WriteBytes(save, testsupport::SaveBytes(testsupport::DefaultSampleSave()));
  const std::string file = save.u8string();
  // Covers missing or extra arguments, unknown options, options placed before the command, options
  // a command does not take, an unknown or upper-case command, and bad values for cg and max.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"show"},
      {"show", "--json"},
      {"show", file, file},
      {"show", "--xml", file},
      {"--json", "show", file},
      {"cg"},
      {"cg", "on"},
      {"cg", "maybe", file},
      {"cg", "on", file, file},
      {"cg", "--json", "on", file},
      {"show", "--no-backup", file},
      {"backups", file},
      {"backups", "--no-backup"},
      {"restore"},
      {"restore", "--json", "20261213-101522-123"},
      {"restore", "20261213-101522-123", "20261213-101522-124"},
      {"edit", file},
      {"SHOW", file},
      {"slots"},
      {"set", file},
      {"set"},
      {"max", file},
      {"max", file, "10"},
      {"max", file, "ALL"},
      {"max", "--json", file, "all"},
      {"diff", "--no-backup", file, file},
      {"slots", "--no-backup", file},
      {"slots", file, file},
  };
  for (const auto& words : cases) {
    std::string joined;
    std::vector<PathString> args;
    for (const std::string& w : words) {
      joined += " " + w;
      // Arg converts each word to the platform's PathString.
      args.push_back(Arg(w));
    }
    SCOPED_TRACE("fbedit" + joined);
    std::ostringstream out, err;
    // RunFbedit is called directly with the raw arguments, so even the empty list can be tested.
    EXPECT_EQ(fbedit::RunFbedit(args, out, err), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("Usage: fbedit show [--json] FILE"), std::string::npos) << err.str();
  }
}

TEST(FbeditUsage, HelpExplainsTheCommands) {
  // Each form of help exits 0 and writes to out, not err. Each line checked below must appear in
  // it.
  for (const Result& r : {Fbedit("--help"), Fbedit("-h"), Fbedit("show", "--help")}) {
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    for (const char* text : {"show [--json] FILE", "cg on [--no-backup] FILE", "cg off [--no-backup] FILE",
                             "backups [--json]", "restore [--no-backup] ID", "slots [--json] FOLDER",
                             "set [--no-backup] FILE ASSIGNMENT...", "max [--no-backup] FILE 0-9|all|hp|world",
                             "diff [--json] OLD NEW", "diff [--json] ID", "FB_EDIT_BACKUP_DIR", "Exit codes"})
      EXPECT_NE(r.out.find(text), std::string::npos) << text;
  }
}

TEST(FbeditUsage, VersionNamesTheBuildsVersion) {
  const Result r = Fbedit("--version");
  EXPECT_EQ(r.code, 0);
  // Prints the name and the build's version on one line to out.
  EXPECT_EQ(r.out, "fbedit " FB_EDIT_VERSION_TEXT "\n");
  EXPECT_EQ(r.err, "");
  // Anywhere else it is not a command's option.
  EXPECT_EQ(Fbedit("show", "--version").code, 2);
}

}  // namespace
