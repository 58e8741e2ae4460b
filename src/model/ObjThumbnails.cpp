// Thumbnails and icons: a part fitted into an image, and the 32 x 32 icon
// that parts keep rendered in the stream "!Icon" until they change.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Img.h"
#include "model/FittedDrawing.h"
#include "model/Obj.h"
#include "model/PartPainter.h"
#include "model/PartTreeHosts.h"
#include "model/RenderPass.h"
#include "storage/ContainerFormat.h"
#include "storage/DrawData.h"
#include "storage/ImgRawStream.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

constexpr TRect kIconArea{-16, -16, 16, 16};

bool IsIconSize(const TImg& img) { return img.Width == 32 && img.Height == 32; }

// Reads the raw icon area from the part's stream with that suffix; false
// when the stream is missing or empty. The image keeps no reference to the
// stream.
bool ReadIconStream(const TObj& part, const char* suffix, TImg& img) {
  TPFile* file = part.GetPFile();
  const std::string name = part.GetPath() + suffix;
  if (!file || !file->Exists(name)) return false;
  TVFile stream(file, name);
  if (stream.Size() <= 0) return false;
  TVFile* previous = img.RawStream;
  ReadRawArea(img, &stream, kIconArea);
  img.RawStream = previous;
  return true;
}

// Restores the icon target on every exit.
struct TIconScope {
  TImg* Target = IconTarget;
  ~TIconScope() { IconTarget = Target; }
};

}  // namespace

TRect FittedDrawingRect(double w, double h, std::int32_t iw) {
  if (h > w) {
    const auto side = static_cast<std::int32_t>(std::floor(iw * w / h + 0.5));
    return {-(side / 2), -(iw / 2), -(side / 2) + side, -(iw / 2) + iw};
  }
  const auto side = static_cast<std::int32_t>(std::floor(iw * h / w + 0.5));
  return {-(iw / 2), -(side / 2), -(iw / 2) + iw, -(side / 2) + side};
}

void TObj::DrawFitted(TImg& img, int page) {
  const TRect extent = GetBounds(this, 1, nullptr);
  const double w = extent.Width(), h = extent.Height();
  // A part without extent has nothing to fit: the thumbnail stays empty.
  if (w <= 0 || h <= 0) return;
  const double s = h > w ? img.Height / h : img.Width / w;
  // The page's drawing covers the board: the fitted board's rectangle.
  DrawScaled(img, page, s, s, FittedDrawingRect(w, h, img.Width));
}

void TObj::DrawStretched(TImg& img, int page) {
  const TRect extent = GetBounds(this, 1, nullptr);
  const double w = extent.Width(), h = extent.Height();
  if (w <= 0 || h <= 0) return;
  DrawScaled(img, page, img.Width / w, img.Height / h, img.Bounds);
}

void TObj::DrawScaled(TImg& img, int page, double sx, double sy, const TRect& layer) {
  const bool pending = BoardHost().WorkPending();
  if (page < 0) page = PageIndexOf(PagePos);
  {
    TBusyScope busy;
    TRenderPass pass(true);
    PrepareBackgroundPart(this, img, sx, sy, page);
    CollectDrawList(this, page, sx, sy, pass.List);
    for (const TDrawItem& item : pass.List) {
      const TRect r = IntersectRects(item.Bounds, img.Bounds);
      if (!r.IsEmpty()) item.Part->DrawPart(img, r, item.Transform, this, sx, sy);
    }
  }
  if (EditToolsOn && !Parent && GetPFile() && page >= 0) {
    // Most pages carry no drawing: no layer the picture's size is made,
    // cleared and laid over it for nothing.
    std::int32_t width = 0, height = 0;
    const std::vector<std::uint8_t> strokes = DecodeDrawData(*GetPFile(), page, width, height);
    if (!strokes.empty()) {
      TImg drawing(layer);
      ComposeDrawLayer(drawing, strokes.data(), width, height);
      drawing.DrawTo(img, layer, 255);
    }
  }
  BoardHost().SetWorkPending(pending);
}

void TObj::RenderIcon(TImg& img, bool all) {
  TIconScope scope;
  const TRect extent = GetBounds(this, 1, nullptr);
  const int side = std::max(extent.Width(), extent.Height());
  const double s = side > 0 ? static_cast<double>(img.Width) / side : 1;
  const TRect paint = GetBounds(this, s, nullptr);
  const double position = PagePos;

  TBusyScope busy;
  TRenderPass pass(position >= 0);
  PrepareBackgroundPart(this, img, s, s, PageIndexOf(position));
  IconTarget = &img;
  CollectDrawList(this, position, s, s, pass.List);
  for (const TDrawItem& item : pass.List) {
    TObj* part = item.Part;
    if (part->Kind == kKindPen || part->Kind == kKindPaint) {
      // A pen or bucket shows its symbol, upright, only as its own icon.
      if (part == this) part->DrawPart(img, paint, TPartTransform{}, this, s, s);
      continue;
    }
    if (all || part == this || !part->Local || (part->Clip && part->Parent != this))
      part->DrawPart(img, paint, item.Transform, this, s, s);
  }
}

bool TObj::DrawIcon(TImg& img, bool all) {
  if (IsIconSize(img)) {
    if (ReadIconStream(*this, "!UserIcon", img)) return true;
    if (!(ChangeFlags & kChangedIcon) && ReadIconStream(*this, "!Icon", img)) return true;
  }
  RenderIcon(img, all);
  if (IsIconSize(img)) {
    if (TPFile* file = GetPFile()) {
      TVFile stream(file, GetPath() + "!Icon");
      stream.Clear();
      TVFile* previous = img.RawStream;
      const TRect area = img.Area;
      img.Area = kIconArea;
      WriteRawArea(img, &stream, false);
      img.RawStream = previous;
      img.Area = area;
    }
    SetChangeFlags((ChangeFlags & ~kChangedIcon) | kChangedContent);
  }
  return false;
}

void TObj::DrawInfoIcon(TImg& img) {
  img.Fill(ContainerFormat::BoardColour(GetPFile()) | 0xFF000000u);
  if (!Parent) return;
  if (ReadIconStream(*this, "!UserIcon", img)) return;
  RenderIcon(img, false);
}

void TObj::ClearIconCache() {
  SetChangeFlags(ChangeFlags | kChangedContent);
  TPFile* file = GetPFile();
  const std::string name = GetPath() + "!Icon";
  if (!file || !file->Exists(name)) return;
  TVFile(file, name).Clear();
}

void TObj::ClearIconCacheTree() {
  ClearIconCache();
  for (TObj* child : Children) child->ClearIconCacheTree();
}
