/*
 * Copies the save's country-wide values between a SaveImage buffer and a WorldBlock at the fixed
 * offsets of WorldBlockOffsets. ReadWorldBlock and WriteWorldBlock mirror each other field for
 * field, so a write followed by a read gives back the same values.
 */
#include "datafiles/world_block.h"

#include "datafiles/byte_order.h"

namespace datafiles {

using O = WorldBlockOffsets;

// An image too short for the block (which HasSaveData refuses) gives zeros and takes nothing.

WorldBlock ReadWorldBlock(const SaveImage& image) {
  WorldBlock w;
  if (image.buffer.size() < kMinSaveFileSize) return w;
  const uint8_t* b = image.buffer.data();
  // Funds and population take four bytes each through LoadInt32; each stat takes only the first
  // byte of its four-byte slot.
  w.funds = LoadInt32(b + O::funds);
  w.population = LoadInt32(b + O::population);
  w.land = b[O::land];
  w.development = b[O::development];
  w.commerce = b[O::commerce];
  w.military = b[O::military];
  w.magic = b[O::magic];
  w.support = b[O::support];
  w.publicOrder = b[O::publicOrder];
  // The stored byte, one less than the year shown (see ShownYear).
  w.year = b[O::year];
  w.month = b[O::month];
  w.day = b[O::day];
  return w;
}

void WriteWorldBlock(SaveImage& image, const WorldBlock& w) {
  if (image.buffer.size() < kMinSaveFileSize) return;
  uint8_t* b = image.buffer.data();
  StoreInt32(b + O::funds, w.funds);
  StoreInt32(b + O::population, w.population);
  b[O::land] = w.land;
  b[O::development] = w.development;
  b[O::commerce] = w.commerce;
  b[O::military] = w.military;
  b[O::magic] = w.magic;
  b[O::support] = w.support;
  b[O::publicOrder] = w.publicOrder;
  b[O::year] = w.year;
  b[O::month] = w.month;
  b[O::day] = w.day;
}

}  // namespace datafiles
