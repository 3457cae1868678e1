#pragma once
// An error that ends a command and is shown to the user by the application's standard
// error display (the message, followed by ".", under the application's title).
#include <stdexcept>
#include <string>

namespace datafiles {

class AppError : public std::runtime_error {
 public:
  // message: Shift-JIS text
  explicit AppError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace datafiles
