/*
 * Builds sample data for the tests: a default save with ten characters and a world block, the save
 * image bytes made from such a save, filler memory, and play-list text. Every byte the builders do
 * not write holds PatternByte of its offset.
 */
#include "tests/support/sample_files.h"

#include <cstdio>

#include "datafiles/byte_order.h"
#include "datafiles/character_fields.h"
#include "datafiles/save_image.h"
#include "base/text_encoding.h"

namespace testsupport {

using datafiles::CharacterRef;

// A repeating filler: offset 0 gives 3, offset 1 gives 10, offset 40 gives 283 & 0xFF = 27.
uint8_t PatternByte(size_t offset) { return uint8_t((offset * 7 + 3) & 0xFF); }

SampleSave DefaultSampleSave() {
  SampleSave save;
  static const char* const kNames[10] = {"ユキノ", "カエデ", "ミズホ", "ヒバリ", "アオイ",
                                         "ツバキ", "シズク", "スズラン", "ハヤテ", "ミコト"};
  for (int k = 0; k < 10; ++k) {
    SampleCharacter& c = save.characters[size_t(k)];
    c.nameUtf8 = kNames[k];
    c.weaponCode = k % 7;
    c.maxHp = 100 + 10 * k;
    c.hp = 90 + 5 * k;
    c.combat = 30 + k;
    c.intellect = 40 + k;
    c.negotiation = 50 + k;
    c.loyalty = 60 + k;
    c.troops = 70 + k;
    c.affection = 80 + k;
    c.speed = 20 + k;
    // The first seven characters hold items 7 to 13; the last three hold -1.
    c.itemIndex = k < 7 ? 7 + k : -1;
  }
  datafiles::WorldBlock& w = save.world;
  w.funds = 123456;
  w.population = 7890;
  w.land = 11;
  w.development = 12;
  w.commerce = 13;
  w.military = 14;
  w.magic = 15;
  w.support = 16;
  w.publicOrder = 17;
  w.year = 2;  // shown as year 3
  w.month = 5;
  w.day = 14;
  return save;
}

std::vector<uint8_t> SaveBytes(const SampleSave& save) {
  std::vector<uint8_t> bytes(save.size);
  // Starts from the pattern, so each byte not overwritten below keeps PatternByte(i).
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = PatternByte(i);
  datafiles::SaveImage image{bytes, uint32_t(bytes.size())};
  for (int k = 0; k < 10; ++k) {
    const SampleCharacter& c = save.characters[size_t(k)];
    // Record k begins k * kCharacterRecordSize bytes into the buffer.
    uint8_t* record = image.buffer.data() + datafiles::kCharacterRecordSize * size_t(k);
    const std::string name = base::SjisFromUtf8(c.nameUtf8);
    for (size_t i = 0; i < datafiles::kCharacterNameSize; ++i)
      record[i] = i < name.size() ? uint8_t(name[i]) : (i == name.size() ? 0 : PatternByte(i));
    const int32_t values[datafiles::kCharacterRefCount] = {
        c.weaponCode, c.maxHp,  c.hp,        c.combat,       c.intellect,
        c.negotiation, c.loyalty, c.troops, c.affection,   c.speed,
        c.itemIndex,  c.itemBonus[0], c.itemBonus[1], c.itemBonus[2], c.itemBonus[3]};
    // Each value goes to the offset that has the same index in kCharacterFieldOffsets.
    for (int ref = 0; ref < datafiles::kCharacterRefCount; ++ref)
      datafiles::StoreInt32(record + datafiles::kCharacterFieldOffsets[size_t(ref)], values[ref]);
  }
  datafiles::StoreInt32(image.buffer.data() + datafiles::kSaveDataMarkerOffset,
                        save.hasData ? -1 : 0);
  datafiles::WriteWorldBlock(image, save.world);
  return image.buffer;
}

std::vector<uint8_t> MemoryBytes(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = PatternByte(i);
  return bytes;
}

std::string PlayListText(int lines) {
  std::string text;
  for (int n = 0; n < lines; ++n) {
    char line[80];
    // Numbers are padded to three digits (n = 7 gives "Data007"); each line ends in CR LF and is
    // converted to Shift-JIS.
    std::snprintf(line, sizeof line, "Data%03d : 01年01月07日 | 2020/01/02  03:04:05 AM\r\n", n);
    text += base::SjisFromUtf8(line);
  }
  return text;
}

}  // namespace testsupport
