// The parts of GameFile that are the same on every platform: moving and closing the handle.
#include "datafiles/file_access.h"

#include <utility>

namespace datafiles {

GameFile::GameFile(GameFile&& other) noexcept : handle_(std::exchange(other.handle_, InvalidHandle())) {}

GameFile& GameFile::operator=(GameFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, InvalidHandle());
  }
  return *this;
}

GameFile::~GameFile() { Close(); }

}  // namespace datafiles
