/*
 * Reports whether a board's current page has a front drawing and a background. The front comes
 * from the data module's drawing plane. The background comes from the board's own frame pixels for
 * image kinds, or from any part whose drag mode puts it in the background layer.
 */
#include "ui/panels/LayerContent.h"

#include <cstdint>

#include "board/LayerPixel.h"
#include "board/TmExeDM.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "storage/ImgRawStream.h"

namespace {

constexpr int kBackgroundDragModes = 4;

bool IsImageKind(int kind) { return kind == kKindImage || kind == kKindImageCompressed; }

}  // namespace

TLayerContent CheckLayerContent(TObj* board) {
  TLayerContent content;
  // Without the data module, the front counts as empty.
  content.FrontEmpty = !TmExeDM || TmExeDM->DrawingIsEmpty();
  if (!board) return content;
  if (IsImageKind(board->Kind))
    if (TImageObjData* image = board->GetTypeData<TImageObjData>())
      if (TVFile* frame = image->GetFramePixels(board->CurPage, false)) {
        TImg picture(board->Width, board->Height);
        // The frame is read into a full-size picture, and only all-zero bytes over width x height
        // x 4 count as empty. If the picture has no pixels, the default of empty stays.
        if (picture.HasPixels()) {
          ReadRawArea(picture, frame, picture.Bounds);
          content.BackgroundEmpty = AllBytesZero(reinterpret_cast<const std::uint8_t*>(picture.Pixels),
                                                 std::int64_t{picture.Width} * picture.Height * 4);
        }
      }
  // Parts in the background layer count as background.
  if (const TStateList* states = board->StatesOf(board->CurPage))
    for (const auto& state : *states)
      if (state->Child && (state->Child->MouseFlags & 0x0F) > kBackgroundDragModes) content.BackgroundEmpty = false;
  return content;
}
