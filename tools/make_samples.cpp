// make_samples FOLDER [--force]: writes a demo game folder of synthetic files:
//   FOLDER/DATA/SAVE/Data000.dat, Data001.dat, Data002.dat   three saves with data
//   FOLDER/DATA/SAVE/PlayList.dat                             their slot lines (Shift-JIS, CR LF)
//   FOLDER/DATA/SAVE/Memory.dat                               a gallery file of 1300 bytes
// Nothing comes from the game: names and values are made up. Existing files are left alone
// unless --force is given, so that a real save folder is never overwritten by mistake.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "datafiles/character_fields.h"
#include "datafiles/file_time.h"
#include "datafiles/slot_list.h"
#include "datafiles/world_block.h"
#include "base/text_encoding.h"
#include "tests/support/sample_files.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

namespace fs = std::filesystem;
using testsupport::SampleSave;

struct DemoFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

// The bonuses that the item rules give each character's item, as the game would hold them.
void GiveItemBonuses(SampleSave& save) {
  for (testsupport::SampleCharacter& c : save.characters)
    c.itemBonus = datafiles::ItemChoiceFromText(
                      c.itemIndex >= 0 && c.itemIndex < datafiles::kItemCount
                          ? datafiles::ItemNames()[size_t(c.itemIndex)]
                          : std::string())
                      .bonuses;
}

// Three saves from the same synthetic game: early on, the default, and later.
std::vector<SampleSave> DemoSaves() {
  SampleSave early = testsupport::DefaultSampleSave();
  early.world.funds = 5000;
  early.world.population = 1200;
  early.world.year = 0;
  early.world.month = 1;
  early.world.day = 7;
  for (testsupport::SampleCharacter& c : early.characters) {
    c.hp = c.maxHp;
    c.troops /= 2;
  }
  early.characters[0].itemIndex = -1;

  SampleSave middle = testsupport::DefaultSampleSave();

  SampleSave late = testsupport::DefaultSampleSave();
  late.world.funds = 987654;
  late.world.population = 24680;
  late.world.land = 40;
  late.world.military = 60;
  late.world.year = 4;
  late.world.month = 12;
  late.world.day = 28;
  late.characters[0].itemIndex = 12;  // 守りの護符
  late.characters[2].hp = 1;
  late.characters[4].combat = 99;
  late.characters[9].itemIndex = 13;  // 破壊神の像
  late.size = 2048;

  std::vector<SampleSave> saves = {early, middle, late};
  for (SampleSave& save : saves) GiveItemBonuses(save);
  return saves;
}

std::vector<DemoFile> DemoFiles() {
  std::vector<DemoFile> files;
  std::string playList;
  const std::vector<SampleSave> saves = DemoSaves();
  for (size_t n = 0; n < saves.size(); ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "Data%03u.dat", unsigned(n));
    files.push_back({name, testsupport::SaveBytes(saves[n])});
    const datafiles::WorldBlock& w = saves[n].world;
    const datafiles::LocalDateTime savedAt{2024, 3, int(10 + n), int(9 + 4 * n), 15, 30};
    playList += datafiles::SlotEntryLine(name, datafiles::ShownYear(w.year), w.month, w.day, savedAt) + "\r\n";
  }
  files.push_back({"PlayList.dat", std::vector<uint8_t>(playList.begin(), playList.end())});
  files.push_back({"Memory.dat", testsupport::MemoryBytes(1300)});
  return files;
}

bool WriteDemoFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  return !out.fail();
}

int MakeSamples(const std::vector<fs::path::string_type>& args) {
  constexpr const char* kUsage =
      "Usage: make_samples FOLDER [--force]\n"
      "Writes a demo game folder of synthetic files into FOLDER/DATA/SAVE.\n"
      "A FOLDER that begins with '-' can be given after \"--\".\n";
  fs::path folder;
  bool force = false;
  bool optionsEnded = false;
  int folders = 0;
  for (const auto& arg : args) {
    const std::string word = fs::path(arg).u8string();
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (word == "--help" || word == "-h")) {
      std::cout << kUsage;
      return 0;
    } else if (!optionsEnded && word == "--force") {
      force = true;
    } else if (!optionsEnded && word.size() > 1 && word[0] == '-') {
      // An unknown option is never taken for a folder to write into.
      std::cerr << "make_samples: unknown option '" << word << "'\n" << kUsage;
      return 2;
    } else {
      folder = fs::path(arg);
      ++folders;
    }
  }
  if (folders != 1) {
    std::cerr << kUsage;
    return 2;
  }

  const fs::path saveFolder = folder / "DATA" / "SAVE";
  const std::vector<DemoFile> files = DemoFiles();
  if (!force) {
    bool any = false;
    for (const DemoFile& file : files) {
      std::error_code ec;
      if (fs::exists(saveFolder / file.name, ec) || ec) {
        std::cerr << "make_samples: " << (saveFolder / file.name).u8string() << " exists; not overwritten\n";
        any = true;
      }
    }
    if (any) {
      std::cerr << "make_samples: nothing written (give --force to overwrite)\n";
      return 1;
    }
  }

  std::error_code ec;
  fs::create_directories(saveFolder, ec);
  if (ec) {
    std::cerr << "make_samples: cannot create " << saveFolder.u8string() << ": " << ec.message() << '\n';
    return 1;
  }
  for (const DemoFile& file : files) {
    const fs::path path = saveFolder / file.name;
    if (!WriteDemoFile(path, file.bytes)) {
      std::cerr << "make_samples: cannot write " << path.u8string() << '\n';
      return 1;
    }
    std::cout << "wrote " << path.u8string() << " (" << file.bytes.size() << " bytes)\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path::string_type> args;
#ifdef _WIN32
  // The arguments as UTF-16, so that any folder name works.
  (void)argc;
  (void)argv;
  int count = 0;
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) args.emplace_back(wide[i]);
    LocalFree(wide);
  }
#else
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
#endif
  return MakeSamples(args);
}
