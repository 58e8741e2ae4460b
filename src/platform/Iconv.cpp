#include "platform/Iconv.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace {

class TIconv {
 public:
  explicit TIconv(const char* from) : cd_(iconv_open("UTF-8", from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv: ") + from);
  }
  ~TIconv() { iconv_close(cd_); }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;
  iconv_t Get() const { return cd_; }

 private:
  iconv_t cd_;
};

constexpr char kReplacement[] = "\xEF\xBF\xBD";

}  // namespace

std::string ConvertToUtf8(TTextEncoding encoding, const char* bytes, size_t count) {
  const bool utf16 = encoding == TTextEncoding::Utf16Le;
  TIconv converter(utf16 ? "UTF-16LE" : "CP932");
  std::string out;
  out.reserve(count * 2);
  char* in = const_cast<char*>(bytes);
  size_t inLeft = count;
  char buffer[1024];
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t result = iconv(converter.Get(), &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, outPtr - buffer);
    if (result != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    if (errno == EINVAL) break;  // incomplete sequence at the end
    // EILSEQ: one unit that starts no character.
    const size_t skip = utf16 && inLeft >= 2 ? 2 : 1;
    out += kReplacement;
    in += skip;
    inLeft -= skip;
  }
  return out;
}
