// Paste: the clipboard's content, in a fixed order of preference, becomes a
// part offered in the insert dialog.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/ClipboardCommands.h"
#include "board/ClipboardHost.h"
#include "board/ClipboardLink.h"
#include "board/CopyMarker.h"
#include "board/TmExeDM.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "model/ChangeHub.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "parts/ExeLauncher.h"
#include "parts/ExeObjData.h"
#include "parts/TextObjData.h"
#include "parts/WMFObjData.h"
#include "platform/Desktop.h"
#include "platform/UriList.h"
#include "storage/UnusableFile.h"

namespace {

constexpr int kDragMovable = 4;
constexpr int kDragModeMask = 0x0F;
// A marker text is "BRIS" and at most ten digits; anything longer is not ours.
constexpr std::size_t kMaxMarkerBytes = 64;
constexpr std::size_t kMaxListBytes = 1 << 20;

// The part a paste made and who owns it: the paste (a loose part), the board
// (a text part made in it), or the window (its clip object).
struct TPasted {
  std::unique_ptr<TObj> Loose;
  TObjRef InBoard;
  TObj* Clip = nullptr;
  TObj* Get() const { return Loose ? Loose.get() : InBoard ? InBoard.Get() : Clip; }
};

class TOffer {
 public:
  TOffer() : desktop_(CurrentDesktop()), formats_(desktop_.ClipboardFormats()) {}
  bool Has(const std::string& type) const { return std::find(formats_.begin(), formats_.end(), type) != formats_.end(); }
  bool HasText() const {
    return std::any_of(formats_.begin(), formats_.end(), [](const std::string& type) {
      return type.starts_with("text/plain") || type == "text/rtf";
    });
  }
  // The bytes of the type when offered and at most limit long.
  std::optional<std::string> Read(const std::string& type, std::size_t limit) const {
    std::string bytes;
    if (!Has(type) || !desktop_.ReadClipboard(type, bytes) || bytes.size() > limit) return std::nullopt;
    return bytes;
  }
  TDesktop& Desktop() const { return desktop_; }

 private:
  TDesktop& desktop_;
  std::vector<std::string> formats_;
};

void MakeMovable(TObj& part) { part.MouseFlags = static_cast<std::uint8_t>(part.MouseFlags | kDragMovable); }

// A new loose part of the kind; none when its creation failed.
std::unique_ptr<TObj> LoosePart(const char* name, int kind) {
  auto part = std::make_unique<TObj>(nullptr, name, kind, 0);
  if (part->Kind != kind || !part->TypeData) return nullptr;
  part->RunFlags |= kRunShown;
  return part;
}

void Compile(TObj& part) {
  ProgramHost().CompilePart(&part, true);
  ProgramHost().RecompileReferrers(&part);
}

std::unique_ptr<TObj> LinkPart(const std::string& link) {
  std::unique_ptr<TObj> part = LoosePart("Link", kKindExe);
  auto* exe = part ? part->GetTypeData<TExeObjData>() : nullptr;
  if (!exe) return nullptr;
  CreateExePartForFile(*exe, "*" + link, "");
  Compile(*part);
  MakeMovable(*part);
  return part;
}

std::string OfferedLink(const TOffer& offer, const std::optional<std::string>& uriList) {
  if (const auto moz = offer.Read("text/x-moz-url", kMaxListBytes)) {
    std::string link = LinkOfMozUrl(*moz);
    if (!link.empty()) return link;
  }
  return uriList ? SingleLinkOfUriList(*uriList) : std::string();
}

// The instance the clipboard's copy names: the marker text when offered,
// else the picture's alpha.
std::optional<std::uint32_t> MarkedInstance(const TOffer& offer, const TImg* picture) {
  if (offer.Has(kCopyMarkerType)) {
    const auto text = offer.Read(kCopyMarkerType, kMaxMarkerBytes);
    return text ? InstanceOfMarkerText(*text) : std::nullopt;
  }
  return picture ? InstanceOfPictureMarker(*picture) : std::nullopt;
}

}  // namespace

std::unique_ptr<TObj> LooseImagePart(TImg& picture, bool opaque) {
  std::unique_ptr<TObj> part = LoosePart("Image", kKindImage);
  if (!part) return nullptr;
  Compile(*part);
  const std::int64_t count = std::int64_t{picture.Width} * picture.Height;
  if (opaque)
    for (std::int64_t i = 0; i < count; ++i) picture.Pixels[i] |= 0xFF000000u;
  TImg frame(picture.Width, picture.Height);
  if (!frame.HasPixels()) return nullptr;
  std::copy_n(picture.Pixels, count, frame.Pixels);
  part->SetSize(picture.Width, picture.Height, nullptr);
  if (part->TypeData) part->TypeData->SetFrameImage(0, &frame, nullptr);
  MakeMovable(*part);
  return part;
}

namespace {

// Why a picture offered cannot be pasted, as a file of it named on the
// command line is refused; empty for one that can.
std::string RefusalOf(TClipboardPicture why) {
  const char* lead = "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの画像を貼り付けられません。\r\r";
  switch (why) {
    case TClipboardPicture::Unreadable: return lead + UnusableFileReason(TUnusableFile::NotABoard);
    case TClipboardPicture::TooLarge: return lead + PictureTooLargeReason();
    case TClipboardPicture::Read:
    case TClipboardPicture::None: break;
  }
  return {};
}

// Our own copy comes back as its part; else the picture becomes one. Nothing
// when the clipboard holds neither a picture nor a marker; a picture that
// cannot be used is refused with its reason.
bool PastePicture(const TOffer& offer, TClipboardHost& host, TPasted& pasted) {
  TImg picture(1, 1);
  const TClipboardPicture read =
      offer.Has(kClipboardImageType) ? offer.Desktop().ReadClipboardImage(picture) : TClipboardPicture::None;
  const bool hasPicture =
      read == TClipboardPicture::Read && picture.HasPixels() && picture.Width > 0 && picture.Height > 0;
  if (!hasPicture && !offer.Has(kCopyMarkerType)) {
    if (const std::string refusal = RefusalOf(read); !refusal.empty()) {
      ShowErrorMessage(refusal);
      return true;
    }
    return false;
  }
  if (const auto instance = MarkedInstance(offer, hasPicture ? &picture : nullptr)) {
    if (TObj* object = host.PullObjectFromWindow(*instance)) {
      if (host.IsClipObject(object))
        pasted.Clip = object;
      else
        pasted.Loose.reset(object);
      if ((object->MouseFlags & kDragModeMask) == 0) MakeMovable(*object);
      return true;
    }
  }
  if (!hasPicture) return false;
  // The clipboard's picture formats carry their own transparency (one
  // without it reads opaque), so a clear pixel stays clear.
  pasted.Loose = LooseImagePart(picture, false);
  return true;
}

TObjRef TextPart(TTmExeDM& engine) {
  TObjRef part = engine.NewTextPart(engine.BoardPart);
  auto* text = part ? part->GetTypeData<TTextObjData>() : nullptr;
  if (!text) return part;
  text->ImportText("", part.Get());
  if (part) MakeMovable(*part.Get());
  return part;
}

std::unique_ptr<TObj> MetafilePart(const TOffer& offer) {
  if (std::none_of(std::begin(TWMFObjData::kClipboardTypes), std::end(TWMFObjData::kClipboardTypes),
                   [&](const char* type) { return offer.Has(type); }))
    return nullptr;
  std::unique_ptr<TObj> part = LoosePart("Picture", kKindIllustration);
  auto* metafile = part ? part->GetTypeData<TWMFObjData>() : nullptr;
  if (!metafile || !metafile->LoadMetafile("", 0, 0)) return nullptr;
  MakeMovable(*part);
  return part;
}

}  // namespace

void PasteFromClipboard(TTmExeDM& engine, bool fromMenu, TClipboardHost& host) {
  if (engine.Press().PressState != 0 || !engine.BoardPart) return;
  const TOffer offer;
  const std::optional<std::string> uriList = offer.Read("text/uri-list", kMaxListBytes);
  if (uriList) {
    const std::vector<std::string> files = ReadUriList(*uriList);
    if (!files.empty()) {
      host.TakeDroppedFiles(files, fromMenu);
      return;
    }
  }
  TPasted pasted;
  const std::string link = OfferedLink(offer, uriList);
  if (!link.empty()) {
    pasted.Loose = LinkPart(link);
  } else if (!PastePicture(offer, host, pasted)) {
    if (offer.HasText())
      pasted.InBoard = TextPart(engine);
    else
      pasted.Loose = MetafilePart(offer);
  }

  if (TObj* part = pasted.Get(); part && part->Kind != kKindBlank) {
    ChangeHub().MarkUndoStep();
    host.AskInsertPasted(part, fromMenu);
  }
  // What the paste made goes again once it is inserted (the insert copies it).
  if (pasted.InBoard) pasted.InBoard->DeleteFromPage(-1, nullptr);
  host.SetFullRepaint();
}
