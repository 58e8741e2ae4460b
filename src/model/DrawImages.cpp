// Pen drawing and "$DrawImage" parts: a page's layer becomes an image part
// that can be moved and scaled, and such parts go back into the layer.

#include "model/DrawImages.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Img.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "storage/DrawData.h"
#include "storage/PFile.h"

namespace {

// Layer pixel: bits 0-1 red, 2-3 green, 4-5 blue, 6-7 alpha level.
constexpr std::uint8_t kAlphaShift = 6;

// Spreads a 2-bit level over 0 to 255: levels 1, 2 and 3 give 85, 170 and 255.
int LevelValue(int level) { return level * 255 / 3; }
// Rounds a channel to the nearest level: 42 gives (126 + 127) / 255 = 0, 43 gives 256 / 255 = 1,
// and 200 gives 727 / 255 = 2.
int ValueLevel(int value) { return (3 * value + 127) / 255; }

std::uint32_t LayerToColour(std::uint8_t v) {
  const int a = v >> kAlphaShift;
  // At alpha level 0 the colour bits are ignored and the pixel is fully transparent.
  if (a == 0) return 0;
  // Packs the colour as alpha, red, green and blue from the high byte down, with red from bits
  // 0-1, green from bits 2-3 and blue from bits 4-5.
  return static_cast<std::uint32_t>(LevelValue(a)) << 24 | static_cast<std::uint32_t>(LevelValue(v & 3)) << 16 |
         static_cast<std::uint32_t>(LevelValue((v >> 2) & 3)) << 8 | static_cast<std::uint32_t>(LevelValue((v >> 4) & 3));
}

// Alpha below 43 rounds to level 0, an empty pixel.
std::uint8_t ColourToLayer(std::uint32_t c) {
  const int a = ValueLevel(static_cast<int>(c >> 24));
  if (a == 0) return 0;
  const int r = ValueLevel(static_cast<int>((c >> 16) & 0xFF));
  const int g = ValueLevel(static_cast<int>((c >> 8) & 0xFF));
  const int b = ValueLevel(static_cast<int>(c & 0xFF));
  // This is the inverse of LayerToColour, so a colour already on the four levels survives a round
  // trip unchanged.
  return static_cast<std::uint8_t>(a << kAlphaShift | b << 4 | g << 2 | r);
}

// The test is on a prefix, so unique names made from kDrawImageName also match.
bool IsDrawImage(const TObj* part) { return part->Name.rfind(kDrawImageName, 0) == 0; }

// The "$DrawImage" parts of a page in stacking order.
std::vector<TObj*> DrawImagesOnPage(TObj* board, int page) {
  std::vector<TObj*> parts;
  if (TStateList* list = board->StatesOf(page))
    for (const auto& state : *list)
      if (state->Child && IsDrawImage(state->Child)) parts.push_back(state->Child);
  return parts;
}

// Makes the part for one layer; none when the layer holds no visible pixel.
TObj* MakeDrawImage(TObj* target, const std::vector<std::uint8_t>& layer, std::int32_t lw, std::int32_t lh) {
  // The box starts inverted, so the first visible pixel sets both ends; maxX stays -1 only when no
  // pixel has alpha.
  std::int32_t minX = lw, maxX = -1, minY = lh, maxY = -1;
  for (std::int32_t y = 0; y < lh; ++y) {
    // Rows are lw bytes long, so the layer must hold at least lw * lh bytes.
    const std::uint8_t* row = layer.data() + static_cast<std::size_t>(y) * lw;
    for (std::int32_t x = 0; x < lw; ++x) {
      if ((row[x] >> kAlphaShift) == 0) continue;
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  }
  if (maxX < 0) return nullptr;
  // Visible pixels from x 10 to 19 give w = 10.
  const std::int32_t w = maxX - minX + 1, h = maxY - minY + 1;
  TImg image(w, h);
  if (!image.HasPixels()) return nullptr;
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint8_t* row = layer.data() + static_cast<std::size_t>(y + minY) * lw + minX;
    std::uint32_t* out = image.Pixels + static_cast<std::size_t>(y) * w;
    for (std::int32_t x = 0; x < w; ++x) out[x] = LayerToColour(row[x]);
  }

  // These factors scale layer pixels to target units, so a layer stored at another size still
  // covers the same area of the target.
  const double sx = static_cast<double>(target->Width) / lw;
  const double sy = static_cast<double>(target->Height) / lh;
  TObj* part = new TObj(target, kDrawImageName, kKindImage, -1);
  // Compiling and recompiling referrers may run code that frees the new part, so self is checked
  // after each such call.
  TObjRef self = part;
  part->RunFlags |= kRunShown;
  part->MouseFlags = 0;
  part->Width = w, part->Height = h;
  ProgramHost().CompilePart(part, false);
  if (self) ProgramHost().RecompileReferrers(part);
  if (!self) return nullptr;
  if (part->TypeData) part->TypeData->SetFrameImage(0, &image, nullptr);
  if (!self) return nullptr;
  // This is the box centre relative to the layer centre, with y pointing up: with lw = 200 and box
  // x from 10 to 19, x = 15 - 100 = -85; with lh = 100 and box y from 0 to 9, y = 50 - 5 = 45.
  const double x = (minX + maxX + 1) / 2.0 - lw / 2.0;
  const double y = lh / 2.0 - (minY + maxY + 1) / 2.0;
  part->SetScaleX(sx);
  part->SetScaleY(sy);
  // The offsets were measured in layer pixels, so they are scaled as well.
  part->SetX(x * sx);
  part->SetY(y * sy);
  return self ? part : nullptr;
}

// Sets the page fields directly; unlike Restore, it does not call SetPagePosition.
void TurnQuietly(TObj* part, int page) {
  part->PagePos = page;
  part->CurPage = page;
}

// CurPage takes the whole part of the saved position (2.6 gives page 2) before SetPagePosition
// applies it.
void Restore(TObj* part, double position) {
  part->PagePos = position;
  part->CurPage = static_cast<int>(position);
  part->SetPagePosition(position);
}

// Renders the parts into a layer of the target's size and stores it as page.
void DrawIntoLayer(TObj* source, TObj* target, const std::vector<TObj*>& parts, int page) {
  TPFile* file = target->GetPFile();
  const std::int32_t w = target->Width, h = target->Height;
  if (!file || w <= 0 || h <= 0 || page < 0) return;
  TImg image(w, h);
  if (!image.HasPixels()) return;
  // Pixels that nothing paints stay at alpha 0 and become empty layer bytes.
  image.Fill(0);
  for (TObj* part : parts) part->DrawExcept(source, image, -1, 1, 1);
  // The layer is w * (h + 2) bytes; the two rows beyond the image stay zero.
  std::vector<std::uint8_t> layer(static_cast<std::size_t>(w) * (h + 2), 0);
  for (std::size_t i = 0, n = static_cast<std::size_t>(w) * h; i < n; ++i) layer[i] = ColourToLayer(image.Pixels[i]);
  EncodeDrawData(*file, page, w, h, layer.data());
}

}  // namespace

TObj* ConvertDrawDataToImages(TObj* source, TObj* target, int page) {
  // Only a board root, which has no parent, holds layers.
  if (!source || source->Parent) return nullptr;
  if (!target) target = source;
  TPFile* file = source->GetPFile();
  if (!file) return nullptr;
  TObjRef sourceRef = source, targetRef = target;
  // The positions are saved so that the quiet turns in the loop can be undone afterwards.
  const double keptSource = source->PagePos, keptTarget = target->PagePos;
  TObj* last = nullptr;
  const bool allPages = page == -1;
  const int count = allPages ? source->PageCount() : 1;
  // The loop ends early once code run for a new part frees either board.
  for (int i = 0; i < count && sourceRef && targetRef; ++i) {
    int layerPage = source->CurPage;
    if (allPages) {
      // A page the target lacks has nowhere to put its part.
      if (i >= target->PageCount()) break;
      TurnQuietly(source, i);
      TurnQuietly(target, i);
      layerPage = i;
    } else if (page >= 0 && target->PageCount() > page) {
      TurnQuietly(target, page);
    }
    std::int32_t lw = 0, lh = 0;
    const std::vector<std::uint8_t> layer = DecodeDrawData(*file, layerPage, lw, lh);
    // A page with no stored layer, or with a size that is not positive, is skipped.
    if (layer.empty() || lw <= 0 || lh <= 0) continue;
    if (TObj* part = MakeDrawImage(target, layer, lw, lh)) last = part;
  }
  if (sourceRef) Restore(source, keptSource);
  if (targetRef && target != source) Restore(target, keptTarget);
  // When the parts were made on the source itself, each of its layers is emptied, since the parts
  // now hold the drawing.
  if (sourceRef && target == source)
    for (int i = 0; i < source->PageCount(); ++i) EncodeDrawData(*file, i, 0, 0, nullptr);
  return last;
}

void DrawPartsIntoDrawData(TObj* source, TObj* target, int first, int last, int firstTarget) {
  if (!source || !target) return;
  // The range is clamped to the source's pages; when last is below first, no page is visited.
  first = std::max(first, 0);
  last = std::min(last, source->PageCount() - 1);
  for (int p = first; p <= last; ++p) {
    const std::vector<TObj*> parts = DrawImagesOnPage(source, p);
    if (parts.empty()) continue;
    // With first 2 and firstTarget 0, source page 3 goes to target page 1.
    const int targetPage = p - first + firstTarget;
    // Target pages only grow with p, so the first page the target lacks ends the loop.
    if (targetPage >= target->PageCount()) break;
    DrawIntoLayer(source, target, {parts.front()}, targetPage);
  }
}

void ConvertDrawImagesToDrawData(TObj* source, TObj* target) {
  if (!source || !target) return;
  TObjRef sourceRef = source;
  const double kept = source->PagePos;
  for (int p = 0; p < source->PageCount() && sourceRef; ++p) {
    std::vector<TObj*> parts = DrawImagesOnPage(source, p);
    if (parts.empty()) continue;
    // Each part is drawn as it stands on this page.
    TurnQuietly(source, p);
    source->ApplyPagePosition(0, nullptr);
    DrawIntoLayer(source, target, parts, p);
    // References are taken before any deletion, because a deletion may free other parts in the
    // list; parts are deleted from the last one back.
    std::vector<TObjRef> refs(parts.begin(), parts.end());
    for (auto it = refs.rbegin(); it != refs.rend(); ++it)
      if (TObj* part = it->Get(); part && sourceRef) part->DeleteFromPage(p, nullptr);
  }
  if (sourceRef) Restore(source, kept);
}
