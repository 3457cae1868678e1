#include "datafiles/cg_flags.h"

namespace datafiles {

const std::array<std::array<uint8_t, 16>, 13> CgCountTable = {{
    {2, 2, 2, 2, 1, 4, 1, 2, 4, 0, 0, 0, 0, 0, 0, 0},
    {1, 2, 2, 2, 1, 1, 2, 3, 3, 0, 0, 0, 0, 0, 0, 0},
    {1, 2, 2, 2, 1, 3, 4, 2, 3, 0, 0, 0, 0, 0, 0, 0},
    {1, 4, 2, 1, 1, 4, 5, 4, 4, 0, 0, 0, 0, 0, 0, 0},
    {2, 3, 2, 2, 1, 4, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    {2, 3, 4, 2, 1, 1, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0},
    {2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 2, 1, 1, 1, 3, 3, 1, 0, 0, 0, 0, 0, 0, 0},
    {1, 2, 1, 2, 3, 3, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
}};

namespace {

constexpr size_t kRowStep = 90;
constexpr size_t kSlotStep = 6;

// Sets the flag bytes of table row `row`, whose slot 0 begins at `base`.
void WriteFlagRow(std::vector<uint8_t>& image, size_t row, size_t base, uint8_t flag) {
  for (size_t j = 0; j < CgCountTable[row].size(); ++j) {
    const size_t start = base + kSlotStep * j;
    for (size_t i = 0; i < CgCountTable[row][j]; ++i) image[start + i] = flag;
  }
}

}  // namespace

bool ApplyCgFlags(std::vector<uint8_t>& image, uint8_t flag) {
  // Every offset written below is less than kMinMemoryFileSize.
  if (image.size() < kMinMemoryFileSize) return false;

  image[1] = flag;
  size_t row = 0;
  size_t base = 2;
  for (int i = 0; i < 8; ++i, ++row, base += kRowStep) WriteFlagRow(image, row, base, flag);
  base += 2 * kRowStep;  // rows at 722 and 812 hold no flags
  for (int i = 0; i < 3; ++i, ++row, base += kRowStep) WriteFlagRow(image, row, base, flag);
  base -= kSlotStep;  // the last row begins one slot early, at 1166
  WriteFlagRow(image, row, base, flag);
  return true;
}

}  // namespace datafiles
