// The catalogue's faces: the engine's own button faces, the page number's
// "0", and for the dialog and panel commands their glyphs from the artwork,
// or, where there is none, the caption's first letters on a plate.

#include <algorithm>

#include "board/TmExeDM.h"
#include "core/CursorDM.h"
#include "core/Glyph.h"
#include "core/Img.h"
#include "core/ImgFiles.h"
#include "ui/panels/ButtonCatalogue.h"
#include "ui/panels/TmBtnConfigF.h"

namespace {

using C = ToolButtonCode;

constexpr int kSide = 50;
constexpr std::uint32_t kPureRed = 0xFF0000;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000;
constexpr std::uint32_t kPlate = 0xFFDCE6F4;
constexpr std::uint32_t kPlateKey = 0xFFFEFEFE;

// The engine's face of a code, -1 for none.
int EngineFace(ToolButtonCode code) {
  switch (code) {
    case C::Record: return 102;
    case C::Dialog: return 0;
    case C::Magnifier: return 1;
    case C::Scissors: return 103;
    case C::Arrow: return 2;
    case C::Eraser: return 3;
    case C::PageUp: return 7;
    case C::PageDown: return 8;
    case C::Undo: return 100;
    case C::Redo: return 101;
    default: return IsPenSlot(code) ? 5 : -1;
  }
}

// The first pixel's colour becomes transparent, every other pixel opaque;
// the picture is stretched over the face.
void KeyAndStretch(const TImg& picture, TImg& face) {
  face.Fill(0);
  if (!picture.HasPixels() || picture.Width <= 0 || picture.Height <= 0) return;
  const std::uint32_t key = picture.Pixels[0] & 0xFFFFFF;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const std::int64_t sx = std::int64_t{x} * picture.Width / kSide, sy = std::int64_t{y} * picture.Height / kSide;
      const std::uint32_t p = picture.Pixels[sy * picture.Width + sx] & 0xFFFFFF;
      face.Pixels[y * kSide + x] = p == key ? 0 : (p | 0xFF000000);
    }
}

// The page number's face: "0" in black on red.
void DrawPageNumberFace(TImg& face) {
  TImg picture(kSide, kSide);
  picture.Fill(0xFF000000 | kPureRed);
  TImg digit(kSide, kSide);
  DrawCaptionText(digit, "0", 90, 0x000000, true);
  for (int i = 0; i < kSide * kSide; ++i)
    if ((digit.Pixels[i] >> 24) >= 128) picture.Pixels[i] = kOpaqueBlack;
  KeyAndStretch(picture, face);
}

// A plate with the caption's first two letters, for a command without a
// glyph of its own.
void DrawLetterFace(const std::string& caption, TImg& face) {
  TImg picture(kSide, kSide);
  picture.Fill(kPlateKey);
  for (int y = 3; y < kSide - 3; ++y)
    for (int x = 3; x < kSide - 3; ++x) picture.Pixels[y * kSide + x] = kPlate;
  // Two UTF-8 letters of three bytes each, or what there is.
  std::string letters;
  std::size_t at = 0;
  for (int n = 0; n < 2 && at < caption.size(); ++n) {
    std::size_t next = at + 1;
    while (next < caption.size() && (static_cast<unsigned char>(caption[next]) & 0xC0) == 0x80) ++next;
    letters += caption.substr(at, next - at);
    at = next;
  }
  TImg text(kSide, kSide - 14);
  DrawCaptionText(text, letters, 36, 0x203050, true);
  for (int y = 0; y < text.Height; ++y)
    for (int x = 0; x < kSide; ++x)
      if ((text.Pixels[y * kSide + x] >> 24) >= 128) picture.Pixels[(y + 14) * kSide + x] = 0xFF203050;
  KeyAndStretch(picture, face);
}

}  // namespace

void TTmBtnConfigF::LoadButtonFace(ToolButtonCode code) {
  if (ToolButtonCodeFromNumber(CodeNumber(code)) == C::None) return;
  if (!FaceImage) {
    FaceImage = std::make_unique<TImg>(kSide, kSide);
    FaceImage->Fill(0);
  }
  TImg& face = *FaceImage;
  FaceCaption = ButtonCaption(code);
  face.Fill(0);
  if (const int engineFace = EngineFace(code); engineFace >= 0) {
    if (TmExeDM) TmExeDM->RenderAtlasFace(engineFace, face);
    const std::uint32_t turned = code == C::Arrow ? kOpaqueWhite : IsPenSlot(code) ? kOpaqueBlack : 0;
    if (turned != 0)
      for (int i = 0; i < kSide * kSide; ++i)
        if ((face.Pixels[i] & 0xFFFFFF) == kPureRed) face.Pixels[i] = turned;
    return;
  }
  if (code == C::PageNumber) {
    DrawPageNumberFace(face);
    return;
  }
  TImg glyph(1, 1);
  const std::string art = TCursorDM::DefaultArtFolder() + "/panel/" + ButtonIdOfCode(code) + ".png";
  if (LoadPngFile(glyph, art) && glyph.HasPixels())
    KeyAndStretch(glyph, face);
  else
    DrawLetterFace(FaceCaption, face);
}
