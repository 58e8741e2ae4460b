// The outline stream of figure parts comes from board files, clipboard and
// shared boards. A stream that parses is drawn into a small image, filled and
// stroked, and sized: nothing may crash, hang or allocate beyond the image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/Img.h"
#include "model/Obj.h"
#include "model/PartTransform.h"
#include "parts/DrawObjData.h"
#include "parts/PaintObjData.h"
#include "parts/PartKinds.h"
#include "parts/PenObjData.h"
#include "storage/FileM.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFileM fileM(64);
  static const bool registered = (RegisterPartKinds(), true);
  (void)registered;
  const std::vector<std::uint8_t> bytes(data, data + size);
  TFigureRecord record;
  if (!ParseFigureRecord(bytes, record)) {
    if (!record.Points.empty()) std::abort();
    return 0;
  }
  // Saved again, the record reads the same points.
  TFigureRecord again;
  if (!record.Points.empty() && (!ParseFigureRecord(FigureRecordBytes(record), again) ||
                                 again.Points.size() != record.Points.size()))
    std::abort();
  if (record.Points.size() > 64) return 0;

  auto root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
  TObj* figure = new TObj(root.get(), "fig", kKindFigure, 0);
  auto* figureData = figure->GetTypeData<TDrawObjData>();
  if (!figureData) return 0;
  figureData->Points = record.Points;
  TObj* pen = new TObj(figure, "Pen", kKindPen, 0);
  pen->ScaleX = pen->ScaleY = size > 0 ? (data[0] % 16) / 8.0 : 1;
  if (auto* penData = pen->GetTypeData<TPenObjData>()) {
    penData->Color = 0xFF0000FF;
    penData->Style = size > 1 ? data[1] % 4 : 0;
  }
  TObj* paint = new TObj(figure, "Paint", kKindPaint, 0);
  if (auto* paintData = paint->GetTypeData<TPaintObjData>()) {
    paintData->FillType = size > 2 ? data[2] % 4 : 0;
    paintData->Color = 0xFF00FF00;
  }
  figureData->UpdateSize();
  TImg image(TRect{-32, -32, 32, 32});
  TPartTransform transform;
  figure->CalcBounds(root.get(), 1, 1, &transform);
  figureData->DrawFigure(image, transform, 1, 1, root.get());
  return 0;
}
