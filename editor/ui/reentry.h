#pragma once
// Internal: counts how deep an event runs inside itself. A handler that keeps changing what
// raised it would otherwise recurse until the stack ends; past the limit this throws, and
// the error display shows it.
#include <stdexcept>
#include <string>

namespace ui::internal {

constexpr int kMaxEventNesting = 64;

class NestingGuard {
 public:
  NestingGuard(int& depth, const std::string& what) : depth_(depth) {
    if (depth_ >= kMaxEventNesting) throw std::logic_error(what + " keeps raising itself");
    ++depth_;
  }
  ~NestingGuard() { --depth_; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

 private:
  int& depth_;
};

}  // namespace ui::internal
