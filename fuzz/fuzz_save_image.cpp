// Any bytes as a save file: the acceptance test, the names, the world block and the
// character fields must never reach outside the image, and must change only what they say.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/character_fields.h"
#include "datafiles/save_image.h"
#include "base/text_encoding.h"
#include "datafiles/world_block.h"

namespace {

using datafiles::CharacterRef;

void Check(bool condition) {
  if (!condition) std::abort();
}

// The bytes that setting fields 1-14 (all but weaponCode) of any character may change.
std::vector<bool> WritableFieldBytes(size_t size) {
  std::vector<bool> writable(size, false);
  for (size_t k = 0; k < size_t(datafiles::kCharacterCount); ++k)
    for (size_t ref = 1; ref < datafiles::kCharacterFieldOffsets.size(); ++ref)
      for (size_t i = 0; i < 4; ++i)
        writable[datafiles::kCharacterRecordSize * k + datafiles::kCharacterFieldOffsets[ref] + i] = true;
  return writable;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  datafiles::SaveImage image{std::vector<uint8_t>(data, data + size), uint32_t(size)};

  // A read that delivered less than the file is never taken for a save with data.
  if (size > 0) {
    datafiles::SaveImage shortRead{image.buffer, uint32_t(size - 1)};
    Check(!datafiles::HasSaveData(shortRead));
  }
  if (!datafiles::HasSaveData(image)) return 0;
  Check(size >= datafiles::kMinSaveFileSize);
  const std::vector<uint8_t> original = image.buffer;

  for (int k = 0; k < datafiles::kCharacterCount; ++k) {
    const std::string name = datafiles::CharacterName(image, k);
    Check(name.size() <= datafiles::kCharacterNameSize);
    Check(name.find('\0') == std::string::npos);
    const std::string utf8 = base::Utf8FromSjis(name);
    Check(name.empty() == utf8.empty());
  }

  // Reading the world values and writing them back changes nothing.
  const datafiles::WorldBlock world = datafiles::ReadWorldBlock(image);
  datafiles::WriteWorldBlock(image, world);
  Check(image.buffer == original);

  datafiles::CharacterFieldTable table;
  table.Build(image);
  // Item text from the end of the data, the part the other checks look at least.
  const std::string_view itemText(reinterpret_cast<const char*>(data) + datafiles::kMinSaveFileSize,
                                  std::min<size_t>(size - datafiles::kMinSaveFileSize, 40));
  const datafiles::ItemChoice choice = datafiles::ItemChoiceFromText(itemText);
  Check(choice.itemIndex >= -1 && choice.itemIndex < datafiles::kItemCount);
  if (choice.itemIndex < 0)
    Check(choice.bonuses == (std::array<int32_t, 4>{}));
  else
    Check(choice.bonuses == datafiles::ItemBonusTable[size_t(choice.itemIndex)]);

  for (int k = 0; k < datafiles::kCharacterCount; ++k) {
    for (int ref = 1; ref < datafiles::kCharacterRefCount; ++ref) {
      const auto r = static_cast<CharacterRef>(ref);
      // New values taken from the data itself, so that every field gets odd ones too.
      const int32_t value = table.Get((k + 1) % datafiles::kCharacterCount, r) ^ (ref * 0x01010101);
      table.Set(k, r, value);
      Check(table.Get(k, r) == value);
    }
    table.StoreItem(k, choice);
    Check(table.Get(k, CharacterRef::itemIndex) == choice.itemIndex);
    Check(table.Get(k, CharacterRef::itemBonus1) == choice.bonuses[0]);
    Check(table.Get(k, CharacterRef::itemBonus4) == choice.bonuses[3]);
  }

  // Only the fields were written: the size, the names, the weapon codes, the marker and
  // every byte between and after the fields are as they were.
  Check(image.buffer.size() == size);
  const std::vector<bool> writable = WritableFieldBytes(size);
  for (size_t i = 0; i < size; ++i)
    if (!writable[i]) Check(image.buffer[i] == original[i]);
  Check(datafiles::HasSaveData(image));
  return 0;
}
