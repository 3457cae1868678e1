// fuzz_seeds DIR: writes a small seed corpus for each fuzz target, from the synthetic sample
// files and hand-written manifests: DIR/fuzz_save_image, DIR/fuzz_slot_list, DIR/fuzz_cg_flags,
// DIR/fuzz_manifest.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/sample_files.h"

namespace {

namespace fs = std::filesystem;

// Truncates any earlier file. The fail bit is checked after close(), so a failed open, a failed
// write or a failed final flush all return false.
bool Write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  return !out.fail();
}

// Copies the bytes one for one, zero bytes included, so a sample file keeps its exact contents.
std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The slot-list target's input: in-game year, month, day and the hour, the save file's
// name, a zero byte, the list text.
std::string SlotInput(const std::string& name, const std::string& text) {
  // The four bytes are the date and hour the slot-list target reads first. The length is given so
  // the prefix is always four bytes. The name must hold no zero byte, since the target ends the
  // name at the first zero.
  return std::string("\x02\x05\x0e\x15", 4) + name + std::string(1, '\0') + text;
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the output directory; anything else exits with 2.
  if (argc != 2) {
    std::fprintf(stderr, "Usage: fuzz_seeds DIR\n");
    return 2;
  }
  const fs::path dir = argv[1];

  // Variations on the default sample: a weapon code, an item index, a negative hp and a size of
  // 2048, so the save target starts from values other than the defaults.
  testsupport::SampleSave odd = testsupport::DefaultSampleSave();
  odd.characters[7].weaponCode = 7;
  odd.characters[3].itemIndex = 20;
  odd.characters[1].hp = -3;
  odd.size = 2048;
  testsupport::SampleSave empty = testsupport::DefaultSampleSave();
  empty.hasData = false;
  std::vector<uint8_t> shortSave = testsupport::SaveBytes(testsupport::DefaultSampleSave());
  // The default save cut to 1451 bytes.
  shortSave.resize(1451);

  const std::string list = testsupport::PlayListText(3);
  std::string lfList;
  // Dropping every CR leaves bare LF breaks, the input WithCrLfLineBreaks has to rewrite.
  for (char c : list)
    if (c != '\r') lfList += c;

  // Each target's directory name paired with its seed files, as name and contents. The last
  // manifest carries a fractional size.
  const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> corpora = {
      {"fuzz_save_image",
       {{"default", Bytes(testsupport::SaveBytes(testsupport::DefaultSampleSave()))},
        {"odd-values", Bytes(testsupport::SaveBytes(odd))},
        {"no-data", Bytes(testsupport::SaveBytes(empty))},
        {"short", Bytes(shortSave)}}},
      {"fuzz_slot_list",
       {{"three-lines", SlotInput("Data001.dat", list)},
        {"lf-lines", SlotInput("Data002.dat", lfList)},
        {"bad-slot", SlotInput("Data1.dat", list)},
        {"negative-slot", SlotInput("Data-01.dat", list)}}},
      {"fuzz_cg_flags",
       {{"memory-1300", Bytes(testsupport::MemoryBytes(1300))},
        {"memory-1234", Bytes(testsupport::MemoryBytes(1234))},
        {"memory-1233", Bytes(testsupport::MemoryBytes(1233))}}},
      {"fuzz_manifest",
       {{"two-files",
         R"({"created":"2026-12-13T10:15:22+09:00","action":"save-as","version":"0.16a","files":[)"
         R"({"path":"C:\\game\\Data003.dat","size":2000,"copy":"Data003.dat"},)"
         R"({"path":"/home/user/game/PlayList.dat","size":120,"copy":"PlayList.dat"}]})"},
        {"west-of-utc",
         R"({"created":"2025-01-02T10:15:22-03:30","action":"cg-off","version":"0.16a","files":[)"
         R"({"path":"/game/Memory.dat","size":1300,"copy":"Memory.dat"}]})"},
        {"forged-size",
         R"({"created":"2026-12-13T10:15:22+09:00","action":"restore","version":"0.16a","files":[)"
         R"({"path":"/game/Memory.dat","size":12.9,"copy":"Memory.dat"}]})"}}},
  };
  for (const auto& [target, seeds] : corpora) {
    // A failed create_directories is not reported here; it shows up as the write failure below.
    std::error_code ec;
    fs::create_directories(dir / target, ec);
    for (const auto& [name, bytes] : seeds) {
      if (!Write(dir / target / name, bytes)) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", (dir / target / name).string().c_str());
        return 1;
      }
    }
  }
  // Every seed file was written.
  return 0;
}
