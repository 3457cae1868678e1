// The table look-ups of the text conversions through iconv ("CP932" is code page 932,
// Shift-JIS with the Windows extensions).
#include <iconv.h>

#include <cerrno>
#include <stdexcept>

#include "base/text_encoding.h"

namespace base {
namespace {

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // All of `in` converted, or nullopt when any of it is not valid input or has no form in
  // the target encoding.
  std::optional<std::string> Convert(std::string_view in) {
    std::string input(in);
    char* inPtr = input.data();
    size_t inLeft = input.size();
    std::string out(in.size() * 3 + 8, '\0');
    size_t used = 0;
    for (;;) {
      char* outPtr = out.data() + used;
      size_t outLeft = out.size() - used;
      const size_t rc = iconv(cd_, inLeft ? &inPtr : nullptr, &inLeft, &outPtr, &outLeft);
      used = out.size() - outLeft;
      if (rc != static_cast<size_t>(-1)) {
        if (inLeft == 0) break;
        continue;
      }
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      return std::nullopt;  // EILSEQ, EINVAL (an incomplete character at the end)
    }
    out.resize(used);
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

namespace detail {

std::optional<std::string> StrictUtf8FromSjis(std::string_view sjis) {
  return Iconv("UTF-8", "CP932").Convert(sjis);
}

std::optional<std::string> StrictSjisFromUtf8(std::string_view utf8) {
  return Iconv("CP932", "UTF-8").Convert(utf8);
}

}  // namespace detail

std::string SjisFromPath(const PathString& path) { return SjisFromUtf8(path); }

}  // namespace base
