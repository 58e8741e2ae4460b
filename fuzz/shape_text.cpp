// The description of a shape part is its text attribute, which board files,
// statements and shared boards set to anything. It is parsed, written back,
// and drawn at a small size: missing or huge fields give no shape or the old
// one, never a crash, hang or huge allocation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/Img.h"
#include "model/Obj.h"
#include "parts/PartKinds.h"
#include "parts/ShapeObjData.h"
#include "parts/ShapeText.h"
#include "storage/FileM.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFileM fileM(64);
  static const bool registered = (RegisterPartKinds(), true);
  (void)registered;
  if (size < 2) return 0;
  const int a = data[0], b = data[1];
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  const TShapeText shape = ParseShapeText(text);
  // What is written reads back the same.
  const TShapeText again = ParseShapeText(FormatShapeText(shape));
  if (again.Style != shape.Style || again.Filled != shape.Filled || again.Width != shape.Width ||
      again.Colour != shape.Colour || again.Inset != shape.Inset)
    std::abort();
  ShapeInsetOf(text);

  auto root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
  TObj* part = new TObj(root.get(), "shape", kKindShape, 0);
  part->Text = text;
  if (auto* shapeData = part->GetTypeData<TShapeObjData>()) {
    // Wide lines make large canvases: small sizes keep each run short.
    if (shape.Width <= 64) shapeData->BuildShapeImage(a, b);
  }
  return 0;
}
