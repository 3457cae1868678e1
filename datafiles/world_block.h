#pragma once
// The country-wide values of a save, at file offsets 1392 to 1451. The seven stats and the
// date are single bytes, each the first byte of a four-byte slot; the other three bytes of
// each slot are never read or written.
#include <cstddef>
#include <cstdint>

#include "datafiles/save_image.h"

namespace datafiles {

struct WorldBlockOffsets {
  static constexpr size_t funds = 1392;
  static constexpr size_t population = 1396;
  static constexpr size_t land = 1400;
  static constexpr size_t development = 1404;
  static constexpr size_t commerce = 1408;
  static constexpr size_t military = 1412;
  static constexpr size_t magic = 1416;
  static constexpr size_t support = 1420;
  static constexpr size_t publicOrder = 1424;
  static constexpr size_t year = 1440;
  static constexpr size_t month = 1444;
  static constexpr size_t day = 1448;
};

// The stored values. `year` is the stored byte: the year as shown is one more.
struct WorldBlock {
  int32_t funds = 0;
  int32_t population = 0;
  uint8_t land = 0, development = 0, commerce = 0, military = 0, magic = 0, support = 0,
          publicOrder = 0;
  uint8_t year = 0, month = 0, day = 0;
};

// The year as the game and the editor show it is one more than its stored byte.
constexpr int32_t ShownYear(uint8_t storedYear) { return int32_t(storedYear) + 1; }
constexpr uint8_t StoredYear(int32_t shownYear) { return uint8_t((shownYear - 1) & 0xFF); }

// Both require HasSaveData(image).
WorldBlock ReadWorldBlock(const SaveImage& image);
// Writes the twelve fields, and no other byte.
void WriteWorldBlock(SaveImage& image, const WorldBlock& world);

}  // namespace datafiles
