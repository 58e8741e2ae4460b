// Metafiles opened, dropped or pasted as illustrations: the header, the
// palette and the record walk, then the part's loading and rendering with the
// libraries' conversion to SVG (in its child process, as the program runs it).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "core/Img.h"
#include "model/Obj.h"
#include "parts/MetafileReader.h"
#include "parts/PartKinds.h"
#include "parts/WMFObjData.h"
#include "platform/MetafileRenderer.h"
#include "storage/FileM.h"

namespace {

// Takes the SVG text as the desktop's renderer does and marks the box as
// painted where the text is long enough to reach.
class TSvgOnlyRenderer : public TMetafileRenderer {
 public:
  bool Render(std::span<const std::uint8_t> bytes, TMetafileKind kind, int width, int height, TImg& image) override {
    const std::optional<std::string> svg = MetafileToSvg(bytes, kind);
    if (!svg || image.Width != width || image.Height != height) return false;
    const std::int64_t count = std::int64_t{width} * height;
    for (std::int64_t i = 0; i < count && i < static_cast<std::int64_t>(svg->size()); ++i)
      image.Pixels[i] = 0xFF000000u | static_cast<std::uint8_t>((*svg)[static_cast<std::size_t>(i)]);
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFileM files{64};
  static TSvgOnlyRenderer renderer;
  static const bool ready = (RegisterPartKinds(), InstallMetafileRenderer(&renderer), true);
  (void)ready;
  const std::span<const std::uint8_t> bytes(data, size);
  const TMetafileInfo info = ReadMetafileInfo(bytes);
  ForEachMetafileRecord(bytes, info, [](std::uint32_t, const TRecordParams& p) { (void)p.U32(0); });
  auto root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
  TObj* part = new TObj(root.get(), "W", kKindIllustration, 0);
  if (auto* metafile = part->GetTypeData<TWMFObjData>(); metafile && metafile->LoadMetafileBytes(bytes, 48, 32))
    metafile->GetImage();
  return 0;
}
