/*
 * Finds the gallery flag bytes of a Memory.dat image by offset arithmetic alone: ForEachFlagByte
 * turns the count table into offsets. ApplyCgFlags, CountCgFlagsOn and CgFlagCount each give it
 * their own visitor, to write, test or count those bytes. Because all three share this one walk,
 * changing a row base or step changes all of them together. The two functions that take an image
 * check its length against kMinMemoryFileSize before they touch any offset.
 */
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

// Calls `visit` with the offset of every flag byte (byte 1 not among them), in file order.
// Every offset is less than kMinMemoryFileSize.
template <typename Visit>
void ForEachFlagByte(Visit visit) {
  // Flag i of slot j lies at base + 6*j + i, so with base 92 slot 2 starts at 104; a count of 0
  // skips the slot.
  const auto row = [&](size_t r, size_t base) {
    for (size_t j = 0; j < CgCountTable[r].size(); ++j)
      for (size_t i = 0; i < CgCountTable[r][j]; ++i) visit(base + kSlotStep * j + i);
  };
  size_t r = 0;
  size_t base = 2;
  // Rows 0 to 7 begin at 2, 92, and so on up to 632; after this loop base is 722.
  for (int i = 0; i < 8; ++i, ++r, base += kRowStep) row(r, base);
  base += 2 * kRowStep;  // rows at 722 and 812 hold no flags
  // Rows 8 to 10 begin at 902, 992 and 1082; base ends at 1172.
  for (int i = 0; i < 3; ++i, ++r, base += kRowStep) row(r, base);
  base -= kSlotStep;  // the last row begins one slot early, at 1166
  row(r, base);
}

}  // namespace

// The length check comes before any write, so a short image comes back unchanged.
bool ApplyCgFlags(std::vector<uint8_t>& image, uint8_t flag) {
  if (image.size() < kMinMemoryFileSize) return false;
  image[1] = flag;
  ForEachFlagByte([&](size_t at) { image[at] = flag; });
  return true;
}

std::optional<int> CountCgFlagsOn(std::string_view image) {
  if (image.size() < kMinMemoryFileSize) return std::nullopt;
  int on = 0;
  ForEachFlagByte([&](size_t at) { on += image[at] != 0; });
  return on;
}

int CgFlagCount() {
  // The count is worked out once, on the first call; the language makes this static initialize
  // only once, even with threads.
  static const int count = [] {
    int n = 0;
    ForEachFlagByte([&](size_t) { ++n; });
    return n;
  }();
  return count;
}

}  // namespace datafiles
