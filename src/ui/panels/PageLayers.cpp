/*
 * Decides whether the board's current page has an empty front drawing and an empty background. The
 * front is read from the engine's drawing plane. The background is read from the stored frame
 * pixels of an image board and from children placed in the background layer.
 */
#include "ui/panels/PageLayers.h"

#include <cstdint>

#include "board/LayerPixel.h"
#include "board/TmExeDM.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "storage/ImgRawStream.h"

namespace {

bool IsImageKind(int kind) { return kind == kKindImage || kind == kKindImageCompressed; }
// Drag modes above this put a part into the background layer.
constexpr int kLastForegroundDragMode = 4;

}  // namespace

TPageLayers CheckPageLayers(TObj* root) {
  TPageLayers layers;
  // Without an engine, the front counts as empty.
  layers.FrontEmpty = !TmExeDM || TmExeDM->DrawingIsEmpty();
  if (!root) return layers;
  if (IsImageKind(root->Kind))
    if (TImageObjData* image = root->GetTypeData<TImageObjData>())
      if (TVFile* frame = image->GetFramePixels(root->CurPage, false)) {
        // The frame is read into a picture of the board's size. If no pixels can be allocated, the
        // background stays counted as empty.
        TImg picture(root->Width, root->Height);
        if (picture.HasPixels()) {
          ReadRawArea(picture, frame, picture.Bounds);
          // Four bytes per pixel are counted in 64 bits. The background is empty only when every
          // byte is zero.
          layers.BackgroundEmpty = AllBytesZero(reinterpret_cast<const std::uint8_t*>(picture.Pixels),
                                                std::int64_t{picture.Width} * picture.Height * 4);
        }
      }
  // Parts in the background layer count as background.
  if (const TStateList* states = root->StatesOf(root->CurPage))
    for (const auto& state : *states)
      if (state->Child && (state->Child->MouseFlags & 0x0F) > kLastForegroundDragMode) layers.BackgroundEmpty = false;
  return layers;
}
