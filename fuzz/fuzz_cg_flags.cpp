// Any bytes as a Memory.dat: the gallery transform keeps the length, writes nothing into a
// file too short for it, and changes no byte but byte 1 and the 184 flag bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "datafiles/cg_flags.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Byte 1 and the flag bytes: twelve rows of sixteen six-byte slots, each slot beginning with
// as many flag bytes as its count says.
std::vector<bool> FlagBytes() {
  constexpr size_t kRowBases[12] = {2, 92, 182, 272, 362, 452, 542, 632, 902, 992, 1082, 1166};
  std::vector<bool> flags(datafiles::kMinMemoryFileSize, false);
  flags[1] = true;
  for (size_t row = 0; row < 12; ++row)
    for (size_t slot = 0; slot < 16; ++slot)
      for (size_t i = 0; i < datafiles::CgCountTable[row][slot]; ++i) flags.at(kRowBases[row] + 6 * slot + i) = true;
  return flags;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<bool> flags = FlagBytes();
  static const bool counted = [] {
    size_t n = 0;
    for (bool f : flags) n += f;
    Check(n == 185);
    return true;
  }();
  (void)counted;

  const std::vector<uint8_t> original(data, data + size);
  // The flag value from the input, so that both commands and odd values get their turn.
  const uint8_t flag = size > 0 ? uint8_t(data[size - 1] % 3) : 1;
  std::vector<uint8_t> image = original;
  const bool applied = datafiles::ApplyCgFlags(image, flag);

  Check(image.size() == original.size());
  if (size < datafiles::kMinMemoryFileSize) {
    Check(!applied);
    Check(image == original);
    return 0;
  }
  Check(applied);
  for (size_t i = 0; i < size; ++i) {
    if (i < flags.size() && flags[i])
      Check(image[i] == flag);
    else
      Check(image[i] == original[i]);
  }
  // The same value again changes nothing more.
  std::vector<uint8_t> again = image;
  datafiles::ApplyCgFlags(again, flag);
  Check(again == image);
  return 0;
}
