#include "platform/Iconv.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string>

#include "platform/Utf8.h"

namespace {

// An open converter; opening one loads the conversion tables, so each
// direction is opened once per thread and reset before every use.
class TIconv {
 public:
  TIconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~TIconv() {
    if (IsOpen()) iconv_close(cd_);
  }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;
  bool IsOpen() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t Reset() {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return cd_;
  }

 private:
  iconv_t cd_;
};

// The converter from "CP<n>" (or the named encoding) to UTF-8, null when the
// system has none.
TIconv* ToUtf8From(const std::string& from) {
  thread_local std::map<std::string, std::unique_ptr<TIconv>> converters;
  auto& entry = converters[from];
  if (!entry) entry = std::make_unique<TIconv>("UTF-8", from.c_str());
  return entry->IsOpen() ? entry.get() : nullptr;
}

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Runs the bytes through the converter onto out. A unit it cannot convert
// goes to standIn, which appends what stands for it and says how many bytes
// it takes; the converter starts afresh after them. An incomplete sequence at
// the end is dropped. False when anything did not convert as it stands: a
// stand-in, a dropped end, or a character written as another one.
template <typename TStandIn>
bool ConvertAll(TIconv& converter, const char* bytes, size_t count, std::string& out, TStandIn standIn) {
  iconv_t cd = converter.Reset();
  char* in = const_cast<char*>(bytes);
  size_t inLeft = count;
  char buffer[1024];
  bool exact = true;
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, outPtr - buffer);
    if (result != static_cast<size_t>(-1)) return exact && result == 0;
    if (errno == E2BIG) continue;
    if (errno == EINVAL) return false;
    const size_t skip = standIn(in, inLeft, out);
    in += skip;
    inLeft -= skip;
    exact = false;
    cd = converter.Reset();
  }
  return exact;
}

std::string Convert(TIconv& converter, bool utf16, const char* bytes, size_t count) {
  std::string out;
  out.reserve(count * 2);
  // One unit that starts no character reads as the replacement character.
  ConvertAll(converter, bytes, count, out, [utf16](const char*, size_t inLeft, std::string& to) -> size_t {
    to += kReplacement;
    return utf16 && inLeft >= 2 ? 2 : 1;
  });
  return out;
}

}  // namespace

std::string ConvertToUtf8(TTextEncoding encoding, const char* bytes, size_t count) {
  const bool utf16 = encoding == TTextEncoding::Utf16Le;
  TIconv* converter = ToUtf8From(utf16 ? "UTF-16LE" : "CP932");
  if (!converter) return std::string(count > 0 ? kReplacement : "");
  return Convert(*converter, utf16, bytes, count);
}

std::string ConvertCodePageToUtf8(int codePage, const char* bytes, size_t count) {
  TIconv* converter = ToUtf8From("CP" + std::to_string(codePage));
  if (!converter) converter = ToUtf8From("CP1252");
  if (!converter) return std::string(count > 0 ? kReplacement : "");
  return Convert(*converter, false, bytes, count);
}

bool CodePointToCp932(char32_t code, std::string& bytes) {
  bytes.clear();
  std::string text;
  AppendUtf8(text, code);
  // A code point UTF-8 cannot carry has no place in the code page either.
  if (text == "\xEF\xBF\xBD" && code != 0xFFFD) return false;
  thread_local TIconv converter("CP932", "UTF-8");
  if (!converter.IsOpen()) return false;
  char* in = text.data();
  size_t inLeft = text.size();
  char buffer[8];
  char* out = buffer;
  size_t outLeft = sizeof buffer;
  if (iconv(converter.Reset(), &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return false;
  bytes.assign(buffer, out - buffer);
  // A byte that reads back as another character (U+00A5 written as the
  // code page's 0x5C) is no place for it.
  if (bytes.empty() || ConvertToUtf8(TTextEncoding::ShiftJis, bytes.data(), bytes.size()) != text) {
    bytes.clear();
    return false;
  }
  return true;
}

std::string Utf8ToCp932(std::string_view text, bool* lossless) {
  std::string out;
  if (lossless) *lossless = true;
  thread_local TIconv converter("CP932", "UTF-8");
  if (!converter.IsOpen()) {
    for (char c : text) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    if (lossless && out != text) *lossless = false;
    return out;
  }
  // A character CP932 has no code for, or a byte that starts none: one "?"
  // for the whole UTF-8 sequence. Characters written as another one (U+00A5
  // as 0x5C) count as losses too.
  const bool exact =
      ConvertAll(converter, text.data(), text.size(), out, [](const char* in, size_t inLeft, std::string& to) {
        to += '?';
        size_t skip = 1;
        while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
        return skip;
      });
  if (lossless && !exact) *lossless = false;
  return out;
}
