#include "board/DropData.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "board/ClipboardLink.h"
#include "board/ExchangeMime.h"
#include "core/Bmp.h"
#include "core/Jpeg.h"
#include "core/PixelBuffer.h"
#include "core/Png.h"
#include "platform/UriList.h"
#include "platform/Utf8.h"

namespace {

// Lists of files and links: far more than anyone drops at once.
constexpr std::size_t kMaxListBytes = std::size_t{1} << 20;
// A dropped picture's file, larger than any sane picture's.
constexpr std::size_t kMaxPictureBytes = std::size_t{64} << 20;
// A text dropped as a text part.
constexpr std::size_t kMaxTextBytes = std::size_t{4} << 20;
// The exchange text names a file and an instance.
constexpr std::size_t kMaxExchangeBytes = 4096;

using TDecoder = bool (*)(const std::uint8_t*, std::size_t, TDecodedImage&);

struct TPictureType {
  const char* Type;
  TDecoder Decode;
};
constexpr TPictureType kPictureTypes[] = {
    {"image/png", DecodePng}, {"image/jpeg", DecodeJpeg}, {"image/bmp", DecodeBmp}};

// The type without parameters, lower-cased: "Text/Plain; charset=utf-8" is "text/plain".
std::string BareType(std::string_view type) {
  type = type.substr(0, type.find(';'));
  while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
  std::string bare(type);
  for (char& c : bare) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return bare;
}

// The bytes of the first part of the type, when at most limit long.
const std::vector<std::uint8_t>* Find(const std::vector<TMimePart>& parts, std::string_view type, std::size_t limit) {
  const auto part = std::find_if(parts.begin(), parts.end(), [&](const TMimePart& p) { return BareType(p.Type) == type; });
  return part != parts.end() && part->Bytes.size() <= limit ? &part->Bytes : nullptr;
}

std::string_view TextOf(const std::vector<std::uint8_t>* bytes) {
  return bytes ? std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()) : std::string_view();
}

// UTF-8 up to the first NUL, each malformed byte replaced by U+FFFD.
std::string CleanText(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string text;
  for (std::size_t at = 0; at < bytes.size();) AppendUtf8(text, NextCodePoint(bytes, at));
  return text;
}

bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

bool DecodePicture(const std::vector<TMimePart>& parts, TImg& picture) {
  for (const TPictureType& type : kPictureTypes) {
    const std::vector<std::uint8_t>* bytes = Find(parts, type.Type, kMaxPictureBytes);
    TDecodedImage decoded;
    if (bytes && type.Decode(bytes->data(), bytes->size(), decoded) && TakeDecodedPicture(picture, decoded))
      return true;
  }
  return false;
}

}  // namespace

TDropData DecodeDropData(const std::vector<TMimePart>& parts) {
  TDropData drop;
  const std::string_view exchange = TextOf(Find(parts, kExchangeMimeType, kMaxExchangeBytes));
  if (exchange.find('\0') == std::string_view::npos && IsValidUtf8(exchange)) drop.Exchange = exchange;

  const std::string_view uriList = TextOf(Find(parts, "text/uri-list", kMaxListBytes));
  drop.Files = ReadUriList(uriList);
  if (!drop.Files.empty()) return drop;

  const std::string_view mozUrl = TextOf(Find(parts, "text/x-moz-url", kMaxListBytes));
  drop.Title = TitleOfMozUrl(mozUrl);
  if (DecodePicture(parts, drop.Picture)) {
    drop.Items.push_back("*2");
    return drop;
  }
  std::string link = LinkOfMozUrl(mozUrl);
  if (link.empty()) link = SingleLinkOfUriList(uriList);
  if (!link.empty()) {
    drop.Items.push_back("*1" + link);
    return drop;
  }
  const std::string text = CleanText(TextOf(Find(parts, "text/plain", kMaxTextBytes)));
  if (!IsBlank(text))
    drop.Items.push_back("*2" + text);
  else if (!drop.Title.empty())
    drop.Items.push_back("*3" + drop.Title);
  return drop;
}
