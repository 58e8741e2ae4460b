// The transfer block of live sharing: a rendered part (text, table or graph,
// metafile, executable) sent as one picture with the page states that place
// it and its children, so that a board showing it need not render it itself.
//
// Block: picture (compact image form) | text stream (text parts) | parent
// pages, 24 bytes each | int32 names length | names, each followed by "," |
// child states, 56 bytes each | trailer: doubles picture size, text size,
// parent-page bytes, ScaleX, ScaleY.

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Img.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "platform/LittleEndian.h"
#include "storage/ImgRawStream.h"
#include "storage/ImgStream.h"
#include "storage/VFile.h"

namespace {

constexpr std::size_t kTrailerSize = 40;
constexpr std::size_t kParentPageSize = 24;
constexpr std::size_t kChildStateSize = 56;
constexpr std::size_t kScalesSize = 16;
constexpr int kLargestBox = 10000;
// No part is narrower or lower than this (its box keeps at least two pixels
// a side): a block that says otherwise is no part of the sender's.
constexpr int kSmallestBox = 2;

void AppendInt(std::vector<std::uint8_t>& out, std::int32_t value) {
  AppendLe32(out, static_cast<std::uint32_t>(value));
}

void AppendDouble(std::vector<std::uint8_t>& out, double value) {
  AppendLe64(out, std::bit_cast<std::uint64_t>(value));
}

std::int32_t IntAt(const std::uint8_t* bytes) { return static_cast<std::int32_t>(GetLe32(bytes)); }

double DoubleAt(const std::uint8_t* bytes) { return std::bit_cast<double>(GetLe64(bytes)); }

// The stream that holds a rendered part's pixels raw, none for kinds without.
const char* RawPixelSuffix(int kind) {
  switch (kind) {
    case kKindText:
    case kKindTable:
    case kKindIllustration: return "!2";
    case kKindExe: return "!0";
    default: return nullptr;
  }
}

std::unique_ptr<TVFile> ExistingStream(TPFile* file, const std::string& name) {
  return file->Exists(name) ? std::make_unique<TVFile>(file, name) : nullptr;
}

std::vector<std::uint8_t> WholeStream(TVFile& stream) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(stream.Size(), 0)));
  stream.Seek(0);
  stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return bytes;
}

// The part's picture: its raw pixels when they are current, else its compact
// picture "!1", which then refreshes the raw pixels. A change not rendered
// yet is rendered first.
TImg TransferPicture(TObj& part) {
  if (part.TypeData) part.TypeData->BeforeStreamCopy();
  const TRect box = part.GetBoxRect();
  TPFile* file = part.GetPFile();
  if (!file) return TImg(box);
  const std::int64_t pixelBytes = std::int64_t{part.Width} * part.Height * 4;
  const std::string path = part.GetPath();
  const char* rawSuffix = RawPixelSuffix(part.Kind);
  std::unique_ptr<TVFile> raw = rawSuffix ? ExistingStream(file, path + rawSuffix) : nullptr;
  std::unique_ptr<TVFile> compact = ExistingStream(file, path + "!1");
  if (raw && raw->Size() == pixelBytes) return ImgFromRawStream(raw.get(), box, box);
  if (compact && compact->Size() == pixelBytes) return ImgFromRawStream(compact.get(), box, box);
  TImg image(box);
  if (compact && compact->Size() > 0) {
    LoadCompressed(image, compact.get());
    if (rawSuffix) {
      TVFile target(file, path + rawSuffix);
      WriteRawArea(image, &target, false);
    }
  } else if (raw) {
    // With no "!1" the raw stream holds the part's only picture, in another
    // form (an executable part's stored picture): it is read, never replaced.
    LoadStreamAnyForm(image, raw.get());
  }
  return image;
}

// Where the pieces of a received block lie. The trailer's sizes are checked
// to be whole, non-negative and to fit before anything is read by them.
struct TTransferLayout {
  std::size_t PictureSize = 0;
  std::size_t TextAt = 0;
  std::size_t TextSize = 0;
  std::size_t ParentAt = 0;
  std::size_t ParentSize = 0;
  std::size_t NamesAt = 0;
  std::size_t NamesSize = 0;
  std::size_t ChildAt = 0;
  std::size_t ChildSize = 0;
  double ScaleX = 1;
  double ScaleY = 1;
};

std::optional<std::size_t> SizeField(double value, std::size_t limit) {
  if (!(value >= 0) || value > static_cast<double>(limit) || value != std::floor(value)) return std::nullopt;
  return static_cast<std::size_t>(value);
}

std::optional<TTransferLayout> ParseFull(const std::uint8_t* data, std::size_t length) {
  if (length < kTrailerSize) return std::nullopt;
  const std::size_t body = length - kTrailerSize;
  const std::uint8_t* trailer = data + body;
  TTransferLayout layout;
  const auto picture = SizeField(DoubleAt(trailer), body);
  if (!picture) return std::nullopt;
  const auto text = SizeField(DoubleAt(trailer + 8), body - *picture);
  if (!text) return std::nullopt;
  const auto parent = SizeField(DoubleAt(trailer + 16), body - *picture - *text);
  if (!parent || *parent % kParentPageSize != 0) return std::nullopt;
  layout.PictureSize = *picture;
  layout.TextAt = *picture;
  layout.TextSize = *text;
  layout.ParentAt = layout.TextAt + *text;
  layout.ParentSize = *parent;
  const std::size_t namesLengthAt = layout.ParentAt + *parent;
  if (body - namesLengthAt < 4) return std::nullopt;
  const std::int32_t names = IntAt(data + namesLengthAt);
  layout.NamesAt = namesLengthAt + 4;
  if (names < 0 || static_cast<std::size_t>(names) > body - layout.NamesAt) return std::nullopt;
  layout.NamesSize = static_cast<std::size_t>(names);
  layout.ChildAt = layout.NamesAt + layout.NamesSize;
  layout.ChildSize = body - layout.ChildAt;
  if (layout.ChildSize % kChildStateSize != 0) return std::nullopt;
  return layout;
}

std::optional<TTransferLayout> ParseShort(const std::uint8_t* data, std::size_t length) {
  if (length < kScalesSize) return std::nullopt;
  TTransferLayout layout;
  layout.PictureSize = length - kScalesSize;
  layout.ScaleX = DoubleAt(data + layout.PictureSize);
  layout.ScaleY = DoubleAt(data + layout.PictureSize + 8);
  if (!std::isfinite(layout.ScaleX) || !std::isfinite(layout.ScaleY)) return std::nullopt;
  return layout;
}

// The index of the page with a page id sent as a double, -1 for none.
int PageOfId(TObj& part, double id) {
  if (!(id >= 0 && id < kNoPage) || id != std::floor(id)) return -1;
  const int page = part.FindPageById(static_cast<int>(id));
  return page >= 0 && page < part.PageCount() ? page : -1;
}

void ReplaceStream(TPFile* file, const std::string& name, const std::uint8_t* bytes, std::size_t size) {
  TVFile stream(file, name);
  stream.Clear();
  stream.Seek(0);
  stream.Write(bytes, static_cast<std::int32_t>(size));
}

}  // namespace

std::vector<std::uint8_t> TObj::BuildTransferImage(std::size_t reserved) {
  std::vector<std::uint8_t> block(reserved, 0);
  TImg picture = TransferPicture(*this);
  std::vector<std::uint8_t> compact;
  if (EncodeCompressed(picture, 100, compact) < 0) compact.clear();
  block.insert(block.end(), compact.begin(), compact.end());

  std::size_t textSize = 0;
  if (Kind == kKindText && GetPFile()) {
    if (std::unique_ptr<TVFile> text = ExistingStream(GetPFile(), GetPath() + "!0")) {
      const std::vector<std::uint8_t> bytes = WholeStream(*text);
      block.insert(block.end(), bytes.begin(), bytes.end());
      textSize = bytes.size();
    }
  }

  std::size_t parentBytes = 0;
  if (Parent) {
    for (int page = 0; page < Parent->PageCount(); ++page) {
      const TObjPageState* state = GetPageState(page);
      if (!state) continue;
      AppendDouble(block, Parent->GetPageId(page));
      AppendDouble(block, state->ScaleX);
      AppendDouble(block, state->ScaleY);
      parentBytes += kParentPageSize;
    }
  }

  std::string names;
  for (const TObj* child : Children) names += child->Name + ",";
  AppendInt(block, static_cast<std::int32_t>(names.size()));
  block.insert(block.end(), names.begin(), names.end());

  for (int page = 0; page < PageCount(); ++page) {
    const TStateList* states = StatesOf(page);
    if (!states) continue;
    for (const auto& state : *states) {
      const auto at = std::find(Children.begin(), Children.end(), state->Child);
      if (at == Children.end()) continue;
      AppendDouble(block, GetPageId(page));
      AppendDouble(block, static_cast<double>(at - Children.begin()));
      for (double value : {state->X, state->Y, state->ScaleX, state->ScaleY, state->Angle}) AppendDouble(block, value);
    }
  }

  for (double value : {static_cast<double>(compact.size()), static_cast<double>(textSize),
                       static_cast<double>(parentBytes), ScaleX, ScaleY})
    AppendDouble(block, value);
  return block;
}

bool TObj::ApplyTransferImage(const std::uint8_t* data, std::size_t length, int width, int height, bool full) {
  TPFile* file = GetPFile();
  if (!file || (!data && length > 0) || length > static_cast<std::size_t>(INT32_MAX)) return false;
  const bool resize = width != Width || height != Height;
  if (resize && (width < kSmallestBox || width > kLargestBox || height < kSmallestBox || height > kLargestBox))
    return false;
  const std::optional<TTransferLayout> layout = full ? ParseFull(data, length) : ParseShort(data, length);
  if (!layout) return false;

  TObj* source = ShareHost().ShareSource();
  TObjRef self = this;
  if (resize) {
    // The old content is cropped or extended with the box before the block's
    // picture replaces it.
    SetSize(width, height, source);
    if (!self) return true;
  }

  const std::string path = GetPath();
  ReplaceStream(file, path + "!1", data, layout->PictureSize);
  if (Kind == kKindText && layout->TextSize > 0)
    ReplaceStream(file, path + "!0", data + layout->TextAt, layout->TextSize);
  if (const char* rawSuffix = RawPixelSuffix(Kind)) {
    std::unique_ptr<TVFile> raw = ExistingStream(file, path + rawSuffix);
    if (raw && raw->Size() > 0) {
      TVFile compact(file, path + "!1");
      TImg image(GetBoxRect());
      LoadCompressed(image, &compact);
      WriteRawArea(image, raw.get(), false);
    }
  }

  if (!full) {
    if (layout->ScaleX != ScaleX || layout->ScaleY != ScaleY) {
      ScaleX = layout->ScaleX;
      ScaleY = layout->ScaleY;
      ApplyScaleX(true, source);
      if (!self) return true;
      ApplyScaleY(true, source);
      if (!self) return true;
    }
    SetChangeFlags(ChangeFlags | kChangedAll);
    return true;
  }

  for (std::size_t at = layout->ParentAt; Parent && at < layout->ParentAt + layout->ParentSize; at += kParentPageSize) {
    const int page = PageOfId(*Parent, DoubleAt(data + at));
    const double sx = DoubleAt(data + at + 8);
    const double sy = DoubleAt(data + at + 16);
    TObjPageState* state = page >= 0 ? GetPageState(page) : nullptr;
    if (!state || !std::isfinite(sx) || !std::isfinite(sy)) continue;
    state->ScaleX = sx;
    state->ScaleY = sy;
  }

  std::vector<std::string> names;
  const std::string_view list(reinterpret_cast<const char*>(data + layout->NamesAt), layout->NamesSize);
  for (std::size_t start = 0; start < list.size();) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    names.emplace_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  // Children are looked up by name once, when an entry first names them.
  std::vector<std::optional<TObj*>> named(names.size());
  std::vector<TObjRef> found;
  for (std::size_t at = layout->ChildAt; at < layout->ChildAt + layout->ChildSize; at += kChildStateSize) {
    const int page = PageOfId(*this, DoubleAt(data + at));
    const double index = DoubleAt(data + at + 8);
    if (page < 0 || !(index >= 0 && index < static_cast<double>(names.size())) || index != std::floor(index)) continue;
    std::optional<TObj*>& child = named[static_cast<std::size_t>(index)];
    if (!child) {
      child = nullptr;
      for (TObj* candidate : Children)
        if (candidate->Name == names[static_cast<std::size_t>(index)]) {
          child = candidate;
          found.emplace_back(candidate);
          break;
        }
    }
    TObjPageState* state = *child ? (*child)->GetPageState(page) : nullptr;
    double values[5];
    for (int i = 0; i < 5; ++i) values[i] = DoubleAt(data + at + 16 + 8 * i);
    if (!state || !std::all_of(values, values + 5, [](double v) { return std::isfinite(v); })) continue;
    state->X = values[0];
    state->Y = values[1];
    state->ScaleX = values[2];
    state->ScaleY = values[3];
    state->Angle = values[4];
  }

  // Loading states fires events, whose statements may delete parts.
  for (const TObjRef& child : found)
    if (TObj* part = child.Get()) part->LoadPageState(source);
  if (!self) return true;
  LoadPageState(source);
  if (!self) return true;
  SetChangeFlags(ChangeFlags | kChangedAll);
  return true;
}

void TObj::QueueDataForSharing() {
  if (Kind == kKindTable && TypeData) TypeData->OnDataChanged(nullptr, 0);
}
