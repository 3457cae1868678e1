#pragma once
// The gallery flags of Memory.dat: byte 1 and 184 flag bytes in twelve flag rows, set all
// to one value (1: every picture viewable, 0: cleared). Every other byte is kept.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace datafiles {

// Row r, column j: how many flag bytes begin slot j (6 bytes apart) of flag row r.
extern const std::array<std::array<uint8_t, 16>, 13> CgCountTable;

// The last byte written is 1233.
constexpr size_t kMinMemoryFileSize = 1234;

// Sets byte 1 and every flag byte of `image` to `flag`. Returns false, changing nothing,
// when the image is shorter than kMinMemoryFileSize.
bool ApplyCgFlags(std::vector<uint8_t>& image, uint8_t flag);

// How many of the flag bytes (byte 1 not counted) are not 0: the pictures viewable.
// nullopt when the image is shorter than kMinMemoryFileSize.
std::optional<int> CountCgFlagsOn(std::string_view image);
// The number of flag bytes (184).
int CgFlagCount();

}  // namespace datafiles
