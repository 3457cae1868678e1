#pragma once
// Synthetic game files for tests and the demo folder. Nothing here comes from the game:
// names and values are made up, and every byte the editor does not interpret holds a
// recognisable pattern, so that a test can see it pass through unchanged.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "datafiles/world_block.h"

namespace testsupport {

struct SampleCharacter {
  std::string nameUtf8;  // stored as Shift-JIS, zero-ended when shorter than 16 bytes
  int32_t weaponCode = 0;
  int32_t maxHp = 0, hp = 0, combat = 0, intellect = 0, negotiation = 0, loyalty = 0,
          troops = 0, affection = 0, speed = 0;
  int32_t itemIndex = -1;
  std::array<int32_t, 4> itemBonus{};
};

struct SampleSave {
  std::array<SampleCharacter, 10> characters;
  datafiles::WorldBlock world;  // stored values (year is the stored byte)
  size_t size = 1600;           // file size, at least 1452
  bool hasData = true;          // the marker at 1016 is FF FF FF FF
};

// Ten characters with plausible, distinct values inside the editor's ranges.
SampleSave DefaultSampleSave();

// The file's bytes; not-interpreted bytes hold PatternByte(offset).
std::vector<uint8_t> SaveBytes(const SampleSave& save);
uint8_t PatternByte(size_t offset);

// A Memory.dat of `size` bytes holding PatternByte(offset) at every offset.
std::vector<uint8_t> MemoryBytes(size_t size = 1300);

// A PlayList.dat of `lines` lines (Shift-JIS, CR LF after each line).
std::string PlayListText(int lines);

}  // namespace testsupport
