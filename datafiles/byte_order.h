#pragma once
// Little-endian fields inside a byte buffer. Callers check the bounds.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace datafiles {

inline int32_t LoadInt32(const uint8_t* p) {
  const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  int32_t out;
  std::memcpy(&out, &v, sizeof out);
  return out;
}

inline void StoreInt32(uint8_t* p, int32_t value) {
  uint32_t v;
  std::memcpy(&v, &value, sizeof v);
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

}  // namespace datafiles
